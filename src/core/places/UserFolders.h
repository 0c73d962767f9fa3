#pragma once
// The user's folders the application works with: the home folder, the folders the desktop names
// for downloads, documents and the desktop (XdgFolders::userFolder), and the application's own
// inbox folder. A plain value.

#include <string>

namespace qv {

struct UserFolders {
    std::string home;
    std::string downloads;
    std::string documents;
    std::string desktop;
    std::string inbox;  // "Quorvantel Inbox" directly in the home folder

    // The folders of the user running the program, read now.
    static UserFolders current();
    // The inbox folder's name.
    static constexpr const char* inboxName = "Quorvantel Inbox";
};

}  // namespace qv

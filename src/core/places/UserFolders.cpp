/*
 * Gathers the user's folders into a fresh value on each call, keeping none of them here between
 * calls.
 */
#include "places/UserFolders.h"

#include "support/Path.h"
#include "support/XdgFolders.h"

namespace qv {

UserFolders UserFolders::current() {
    using XdgFolders::UserFolder;
    UserFolders folders;
    folders.home = Path::homeDirectory();
    folders.downloads = XdgFolders::userFolder(UserFolder::downloads);
    folders.documents = XdgFolders::userFolder(UserFolder::documents);
    folders.desktop = XdgFolders::userFolder(UserFolder::desktop);
    // Built from home, so home must be filled in first.
    folders.inbox = Path::appending(folders.home, inboxName);
    return folders;
}

}  // namespace qv

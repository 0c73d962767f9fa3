#include "controller/UserFolders.h"

#include <QStandardPaths>

#include "controller/PathText.h"
#include "support/PathString.h"

namespace qv {

UserFolders UserFolders::current() {
    UserFolders folders;
    folders.home = path::homeDirectory();
    folders.downloads = toPath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    folders.documents = toPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    folders.desktop = toPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    folders.inbox = path::appending(folders.home, inboxName);
    return folders;
}

}  // namespace qv

/*
 * Collects the user's standard folders into one value, taking three from Qt's standard locations
 * and the rest from the home directory.
 */
#include "controller/UserFolders.h"

#include <QStandardPaths>

#include "controller/PathText.h"
#include "support/Path.h"

namespace qv {

UserFolders UserFolders::current() {
    UserFolders folders;
    folders.home = Path::homeDirectory();
    folders.downloads = toPath(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    folders.documents = toPath(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    folders.desktop = toPath(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    // Built from `folders.home`, so that field has to be set first.
    folders.inbox = Path::appending(folders.home, inboxName);
    return folders;
}

}  // namespace qv

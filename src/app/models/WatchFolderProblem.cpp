#include "models/WatchFolderProblem.h"

#include <algorithm>

#include "platform/FileChecks.h"
#include "platform/FileSystem.h"

namespace qv::WatchFolderProblem {

QString of(const std::string& path, const std::vector<std::string>& failedPaths) {
    if (!FileChecks::exists(path))
        return QStringLiteral("Can't watch this folder: it isn't there any more.");
    if (!FileChecks::isDirectory(path))
        return QStringLiteral("Can't watch this: it's a file, not a folder.");
    if (!FileSystem::local()->canList(path))
        return QStringLiteral("Can't watch this folder: Wendix isn't allowed to read it.");
    if (std::find(failedPaths.begin(), failedPaths.end(), path) != failedPaths.end())
        return QStringLiteral("Watching this folder could not be started.");
    return {};
}

}  // namespace qv::WatchFolderProblem

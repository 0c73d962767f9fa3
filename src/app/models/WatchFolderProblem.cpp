/*
 * Words the first reason that applies. `of` goes from the basic checks to the particular ones:
 * presence, kind, permission, a failed start, then the gaps inside the folder, which `ofGaps`
 * words. The order matters: a missing folder is no directory either, and would be called a file if
 * the second check came first.
 */
#include "models/WatchFolderProblem.h"

#include <algorithm>

#include "model/FolderRules.h"
#include "models/FolderCapTexts.h"
#include "platform/FileChecks.h"
#include "platform/FileSystem.h"

namespace qv::WatchFolderProblem {

QString of(const std::string& path, const std::vector<std::string>& failedPaths,
           const WatchGaps& gaps) {
    if (!FileChecks::exists(path))
        return QStringLiteral("Can't watch this folder: it isn't there any more.");
    if (!FileChecks::isDirectory(path))
        return QStringLiteral("Can't watch this: it's a file, not a folder.");
    if (!FileSystem::local()->canList(path))
        return QStringLiteral("Can't watch this folder: Wendix isn't allowed to read it.");
    // The list dates from the last start of watching, while the checks above look at the disk as
    // it is now.
    if (std::find(failedPaths.begin(), failedPaths.end(), path) != failedPaths.end())
        return QStringLiteral("Watching this folder could not be started.");
    return ofGaps(gaps, QStringLiteral("this folder"));
}

QString ofGaps(const WatchGaps& gaps, const QString& where) {
    // The watch limit comes first: it is what stops watching everywhere, not just in one folder.
    if (gaps.overLimit > 0)
        return QStringLiteral(
                   "Can't watch every folder in %1: the system's limit on watched folders is "
                   "reached.")
            .arg(where);
    // One kind of gap is told at a time: with `denied` 2 and `overCap` 5, the sentence speaks of
    // permission only.
    if (gaps.denied > 0)
        return QStringLiteral("Can't watch every folder in %1: Wendix isn't allowed to read some "
                              "of them.")
            .arg(where);
    if (gaps.overCap > 0)
        return QStringLiteral("Can't watch every folder in %1: Wendix watches at most %2 folders.")
            .arg(where, FolderCapTexts::folderCount(FolderRules::folderCap));
    return {};
}

}  // namespace qv::WatchFolderProblem

#pragma once
// Why a folder the application is meant to watch catches nothing, in one sentence for its row in
// the settings; empty when nothing is wrong that can be told. Asked afresh at each call: the
// folder may come back, or its permissions change, while the settings are open.
//
// Main thread (reads the file system synchronously; a few checks of one path).

#include <QString>

#include <string>
#include <vector>

#include "platform/FileEvents.h"

namespace qv::WatchFolderProblem {

// The problem of the folder at `path`: missing, not a folder, not readable, among `failedPaths`
// (the folders whose watch could not be started when watching last started), or watched only in
// part (`gaps`, the folders inside it that are not watched).
QString of(const std::string& path, const std::vector<std::string>& failedPaths,
           const WatchGaps& gaps);

// Why some folders inside `where` (a folder's name, or "this folder") are not watched, in one
// sentence; empty when all are.
QString ofGaps(const WatchGaps& gaps, const QString& where);

}  // namespace qv::WatchFolderProblem

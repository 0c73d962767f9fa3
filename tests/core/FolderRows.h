/*
 * Builds folder and suggestion values in memory from a few arguments, and reduces result lists to
 * folder names so that a test can compare content and order in one assertion.
 */
#pragma once
// Small builders of folder rows and suggestions for the folder-search and suggestion tests.

#include <chrono>
#include <string>
#include <vector>

#include "model/IndexedFolder.h"
#include "model/Suggestion.h"
#include "support/Clock.h"

namespace qv::TestSupport {

// The path doubles as the id, so rows built with the same path also share an id.
inline IndexedFolder folderRow(const std::string& path, const std::string& name,
                               const std::string& displayPath, std::int64_t filedCount = 0) {
    IndexedFolder folder;
    folder.id = path;
    folder.path = path;
    folder.name = name;
    folder.displayPath = displayPath;
    folder.filedCount = filedCount;
    return folder;
}

// A folder identified by a single letter, at "/f/<id>".
inline IndexedFolder letterFolder(const std::string& id) {
    return folderRow("/f/" + id, id, id);
}

inline Suggestion suggestion(const IndexedFolder& folder, double score,
                             std::vector<std::string> reasons = {}) {
    return Suggestion{folder, score, std::move(reasons)};
}

inline std::vector<std::string> namesOf(const std::vector<IndexedFolder>& folders) {
    std::vector<std::string> names;
    for (const auto& folder : folders) names.push_back(folder.name);
    return names;
}

// Order and repeated names are kept; scores and reasons are dropped.
inline std::vector<std::string> namesOf(const std::vector<Suggestion>& suggestions) {
    std::vector<std::string> names;
    for (const auto& s : suggestions) names.push_back(s.folder.name);
    return names;
}

// A constant instant, 1,800,000,000 seconds after the clock's epoch, so it is the same on every
// run.
inline TimePoint fixedNow() {
    return TimePoint(std::chrono::seconds(1'800'000'000));
}

}  // namespace qv::TestSupport

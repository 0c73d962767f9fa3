#pragma once
// The live scan of the result list: folders on disk, in the places, whose names hold every word
// of the typed text, for the folders the index does not know. Bounded so that typing never waits
// long: at most `mostFound` folders, `mostListed` folders listed, `deepestListed` levels below a
// place, `timeLimit` of time. Reads the disk; runs on the work queue. Nothing throws.

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/CloudRoot.h"
#include "model/IndexedFolder.h"
#include "support/Clock.h"

namespace qv::LiveScan {

inline constexpr std::size_t mostFound = 12;
inline constexpr std::size_t mostListed = 4000;
inline constexpr int deepestListed = 6;  // folders 6 levels below a place or deeper are not listed
inline constexpr std::chrono::milliseconds timeLimit{3000};

// The components of `path` below the folder of `place`, which holds it.
std::vector<std::string> componentsBelow(const std::string& path, const CloudRoot& place);

// The provisional row of a folder found at `path`, `depth` levels below `place`: id and path the
// folder's path, the place's id, its name, the components below the place joined with " / " (its
// name when there are none), nothing indexed, never filed.
IndexedFolder foundFolder(const std::string& path, const CloudRoot& place, int depth);

// The folders below `places` (in order, breadth-first) whose names hold every word of `query`
// (ignoring case and diacritics), leaving out the ids in `exclude`; `clock` times the scan.
std::vector<IndexedFolder> scan(std::string_view query, const std::vector<CloudRoot>& places,
                                const std::unordered_set<std::string>& exclude, const Clock& clock);

}  // namespace qv::LiveScan

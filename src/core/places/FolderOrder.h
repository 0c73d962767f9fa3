#pragma once
// The alphabetical order of folder lists: the file browser's order of names (case-insensitive,
// numbers inside names by value, the user's locale), by folder name with the readable path as
// tie-break. Pure; safe from any thread.

#include <string_view>
#include <vector>

#include "model/IndexedFolder.h"

namespace qv::FolderOrder {

// True when `a` sorts strictly before `b` in the localised standard order.
bool precedes(std::string_view a, std::string_view b);

// The folders sorted stably by name (the display path for an empty name), then display path.
std::vector<IndexedFolder> alphabetical(std::vector<IndexedFolder> folders);

}  // namespace qv::FolderOrder

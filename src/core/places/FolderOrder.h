#pragma once
// The alphabetical order of folder lists: the file browser's order of names (case-insensitive,
// numbers inside names by value, the user's locale), by folder name with the readable path as
// tie-break. Pure; safe from any thread.

#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/FolderList.h"
#include "model/IndexedFolder.h"

namespace qv::FolderOrder {

// True when `a` sorts strictly before `b` in the localised standard order.
bool precedes(std::string_view a, std::string_view b);

// The folders sorted stably by name (the display path for an empty name), then display path.
std::vector<IndexedFolder> alphabetical(std::vector<IndexedFolder> folders);
SharedFolders alphabetical(SharedFolders folders);
// `alphabetical(folders)` made from an earlier alphabetical order `sorted`: the folders found in
// `sorted` (the same shared objects) keep their places, and only the others are sorted and
// merged in, so a change of a few folders costs a few comparisons rather than a whole sort.
// Folders that compare equal may end in another order than a whole sort would give them.
SharedFolders alphabetical(SharedFolders folders, const SharedFolders& sorted);
// The alphabetical order `sorted` after a change of its folders that is known: without the
// folders of `gone` (the same objects), with `added` (none of them in `sorted`) sorted in. Costs a
// pass over `sorted` and a sort of `added`, however few folders changed; equal folders as above.
SharedFolders changed(const SharedFolders& sorted,
                      const std::unordered_set<const IndexedFolder*>& gone, SharedFolders added);

}  // namespace qv::FolderOrder

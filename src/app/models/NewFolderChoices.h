#pragma once
// What the new-folder pane offers before the user types: name ideas for the new folder, taken
// from the document's name, and the folders offered as its parent. Both lists are ordered, then
// cut short.
//
// Pure; safe from any thread.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/FolderList.h"
#include "model/IndexedFolder.h"

namespace qv::NewFolderChoices {

inline constexpr std::size_t mostNames = 4;
inline constexpr std::size_t mostParents = 20;

// Up to four names for a folder for the file named `fileName`: its name without the extension
// split at "—", "-", "–" and "_", each part without white space around it, the parts longer than
// two characters, and the whole name, each once, shortest first (in user-perceived characters;
// names of equal length in no fixed order). None for an empty name.
std::vector<std::string> suggestedNames(std::string_view fileName);

// The folders offered as the parent: of `folders` (the whole index, in stored order) those filed
// into at least once or listed in `alsoOffer`, the 20 filed into most (equal counts: the name
// later in plain Unicode order first, then stored order), plus `chosenParentID` when it names one
// of `folders`; listed as the folders of `foldersAZ` with those ids, in that order.
std::vector<IndexedFolder> pickable(FolderList folders,
                                    const std::unordered_set<std::string>& alsoOffer,
                                    const std::string& chosenParentID, FolderList foldersAZ);

}  // namespace qv::NewFolderChoices

#pragma once
// New-folder paths: what the user types as a new folder's name becomes a safe relative path,
// the levels of such a path are listed under a base folder, and the place holding a folder is
// found. Pure; safe from any thread; nothing fails.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/CloudRoot.h"

namespace qv::FolderPaths {

// The typed text as a clean relative path: split at "/", each piece stripped of the characters
// a folder name may not hold (: \ ? % * | " < > and every control character, NUL included),
// trimmed of blanks and tabs, pieces that are empty, "." or ".." dropped, joined with "/".
// Empty when nothing is left.
std::string sanitizedRelativePath(std::string_view typed);

// The absolute path of each level of `relative` under `base`, outermost first.
std::vector<std::string> levels(std::string_view relative, std::string_view base);

// The place with the longest path that strictly contains `path` (its path followed by "/"), the
// first of equal lengths; absent when none does. A place's own folder is not inside it.
std::optional<CloudRoot> root(std::string_view containing, const std::vector<CloudRoot>& among);

}  // namespace qv::FolderPaths

#pragma once
// What the user types as a new folder's name, checked once for both the filing that makes the
// folders and the views that show where they will go.
//
// Pure; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace qv::NewFolderPath {

// A typed folder path made safe, or why it is refused (then `relative` is empty).
struct Checked {
    std::string relative;
    std::optional<std::string> problem;
};

// The typed text as a relative path that stays inside the folder it is made in: a path from the
// top of the disk, a "." or ".." part, and a part with no name left (between two "/", or made of
// characters a name cannot hold) are refused. "/" at the end is allowed; each part is cleaned as
// FolderPaths cleans it.
Checked checked(std::string_view typed);

// Why no folder can be made inside a folder whose place is not known (any more).
std::string unknownDriveProblem();

}  // namespace qv::NewFolderPath

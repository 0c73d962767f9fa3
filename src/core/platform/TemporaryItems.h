#pragma once
// Private temporary files and folders under the system's temporary folder. Everything made here
// is created exclusively (never reusing or following something already at the name) and is
// readable by the current user only, so another account on the machine can neither read nor
// swap it. Safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace qv::TemporaryItems {

// $TMPDIR when it is set to an absolute path, else "/tmp".
std::string temporaryDirectory();

// Creates the folder `name` (mode 0700) directly inside the temporary folder, creating a missing
// temporary folder first. Returns its
// canonical absolute path (links in the temporary folder's own path resolved), or nothing when
// something already exists at the name or the folder cannot be made.
std::optional<std::string> createPrivateFolder(std::string_view name);

// Creates the empty file `name` (mode 0600) directly inside `folder` (one made by
// `createPrivateFolder`) and returns its path, or nothing when something already exists at the
// name or the file cannot be made.
std::optional<std::string> createPrivateFile(const std::string& folder, std::string_view name);

// Removes, with everything in it, each folder of the current user directly inside the temporary
// folder whose name starts with `namePrefix`: what a run of the program that stopped before
// cleaning up left behind. Only for names no other running process of the user makes. Links
// are not followed; what cannot be removed stays.
void removeLeftoverFolders(std::string_view namePrefix);

}  // namespace qv::TemporaryItems

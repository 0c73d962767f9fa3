#pragma once
// Rules for folders found by name outside the folder index: which paths may be offered as
// destinations at all, how a query splits into words and whether a name holds them, the
// provisional row of a found folder, a readable display path for any path, and the merged,
// ranked result list of a typed folder search.
//
// Stateless; safe from any thread. Only `isCodeProject`, and through it `isOffered`, touch the
// disk (existence tests and one folder listing). Nothing throws. The platform's special folders
// come from a PlatformLayout, by default the layout of this computer.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/FolderList.h"
#include "model/IndexedFolder.h"
#include "places/PlatformLayout.h"

namespace qv::FolderSearch {

// Folder names never offered, compared exactly ("node_modules", "Pods", ...).
const std::unordered_set<std::string>& skippedNames();

// Lower-case name endings never offered (".app", ".photoslibrary", ...), in test order.
const std::vector<std::string>& skippedSuffixes();

// True when `path` may be offered as a destination. `canLook` tells whether folders may be
// looked into: without it a folder named "build" is always refused; with it, only when the
// folder holding it is a code project (a disk read).
bool isOffered(std::string_view path, std::string_view home, bool canLook,
               const PlatformLayout& layout = PlatformLayout::current());

// True when the folder holds a project marker file (Makefile, package.json, ...) or an entry
// ending in ".xcodeproj" or ".xcworkspace". An unreadable folder counts as empty.
bool isCodeProject(std::string_view path);

// The query split at any Unicode white space, empty pieces dropped, case kept.
std::vector<std::string> words(std::string_view query);

// True when there is at least one word and every word occurs in `name`, ignoring case and
// diacritics.
bool nameMatches(std::string_view name, const std::vector<std::string>& words);

// The provisional row of a folder found outside the index: identifier and path `path`, no place,
// name the last component, depth 1, never filed, nothing indexed.
IndexedFolder folder(std::string_view path, std::string_view home,
                     const PlatformLayout& layout = PlatformLayout::current());

// Components of `path` joined with " / ": below home without the home part, cloud-storage
// mounts as their provider's name, iCloud containers as "iCloud Drive", drives without their
// volume root. The home folder itself gives "".
std::string displayPath(std::string_view path, std::string_view home,
                        const PlatformLayout& layout = PlatformLayout::current());

// Display name of a cloud-storage provider part ("googledrive" -> "Google Drive"); any other
// text comes back unchanged.
std::string cloudName(std::string_view provider);

// At most `limit` folders for the typed query: the known folders plus the found ones not already
// known, ranked by name (WhereItGoes::search); folders whose name holds every word come first,
// with at most two others after them.
std::vector<IndexedFolder> results(std::string_view query, FolderList known,
                                   const std::vector<IndexedFolder>& found, std::size_t limit);

}  // namespace qv::FolderSearch

#pragma once
// Which folders the folder index may hold. Everything that has to agree with the index asks
// here: the indexer that walks the places, the watchers that watch folders for changes, and the
// re-reads those changes start, so that nothing watches or reads a folder the index would never
// hold.
//
// A folder below a place is held when its name, and the name of every folder between it and the
// place, is one the index enters (`entersFolder`), and when it lies at most the index's depth
// limit below the place. At most `folderCap` folders below the places are held in all (a place's
// own folder is held on top of that).
//
// Pure functions on names and path strings; safe from any thread; nothing fails.

#include <cstddef>
#include <string_view>

namespace qv::FolderRules {

// The most folders below the places that the index holds, over all places together.
inline constexpr std::size_t folderCap = 20000;
// How many levels below a place the index reads unless the settings say otherwise.
inline constexpr int defaultMaxDepth = 6;

// True when a folder of this name is one the index holds and enters: its name neither is hidden
// (begins with "."), nor names a folder of tools' data rather than documents ("node_modules",
// ".git", "__pycache__", "Library", ... compared without regard to case), nor carries a package
// extension (a package counts as one file and is never entered).
bool entersFolder(std::string_view name);

// True when the folder at `path` lies strictly below `place` (plain string comparison), at most
// `maxDepth` levels down, with every component below the place passing `entersFolder`.
bool holdsFolder(std::string_view path, std::string_view place, int maxDepth);

// The number of levels `path` lies below `place`: 0 for the place itself; -1 when it does not lie
// inside it.
int depthBelow(std::string_view path, std::string_view place);

}  // namespace qv::FolderRules

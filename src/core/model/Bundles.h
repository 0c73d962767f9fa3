#pragma once
// What counts as a package: a folder that is one item to its user (an application, a plug-in, an
// installer, a disk image), told by its extension. The capture filter sets aside files found
// inside one, the folder indexer counts one as a file and never enters it, and the zip unpacker
// leaves the inside of one alone.
//
// Pure functions on path strings (the file system is never touched), safe from any thread;
// nothing fails.

#include <string>
#include <string_view>
#include <unordered_set>

namespace qv::Bundles {

// The 14 lower-case extensions of package folders ("app", "pkg", "dmg", ...). Built once on first
// use.
const std::unordered_set<std::string>& extensions();

// True when the path's own extension, lower-cased, is in `extensions`.
bool isBundle(std::string_view path);

// True when a folder on the path (every component except the last) has, lower-cased, an extension
// in `extensions`. The root and components without an extension never match.
bool isInsideBundle(std::string_view path);

}  // namespace qv::Bundles

#pragma once
// The bounded breadth-first walk that looks for folders by name on disk where no index answers:
// the folder search's scan of drives and the controller's live scan of the places. It lists each
// root's folders level by level, lets the caller decide what every sub-folder met is, and stops
// at a limit of folders found, folders listed, depth and time, so a search never hangs on a huge
// or slow tree.
//
// Hidden items and symbolic links are never met (links could lead out of a root or round in a
// circle); folders that cannot be listed are passed over. Reads the disk; meant for a worker
// thread. Safe from any thread; nothing throws.

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/Clock.h"

namespace qv::FolderWalk {

struct Limits {
    std::size_t found = 0;   // the walk ends when this many folders were taken
    std::size_t listed = 0;  // ... or this many folders were listed
    int depth = 0;           // folders this many levels below their root or deeper are not listed
    std::chrono::milliseconds time{0};  // ... or this long after it started
};

// What the caller makes of a sub-folder met in a listing.
enum class Step {
    pass,   // neither taken nor listed later
    enter,  // listed later, at the end of the walk's list
    take,   // found, and listed later as well
};

// A folder taken by the walk.
struct Found {
    std::string path;
    std::size_t root = 0;  // index of its root in the roots given
    int depth = 0;         // levels below its root (1 for a direct child)
};

// Decides about the sub-folder at `path` named `name`.
using Decide = std::function<Step(const std::string& path, std::string_view name)>;

// Walks `roots` in order, each breadth-first from its own folder at depth 0, and returns the
// folders taken, in the order met. The limits hold over the whole walk: before each listing it
// ends when `limits.found` folders were taken, `limits.listed` folders were listed or `clock`
// says `limits.time` has passed since the start; within a listing it stops at once when the
// taken folder fills the found limit (that folder is not listed later).
std::vector<Found> walk(const std::vector<std::string>& roots, const Limits& limits,
                        const Clock& clock, const Decide& decide);

}  // namespace qv::FolderWalk

#pragma once
// Why this user cannot keep files in a folder, or use one file in it: the first thing found in
// the way, named so that a message can say what is wrong and what to do about it. Only looks
// (stat, access checks, free space); changes nothing. Links are followed, as opening the path
// would follow them. The checks are made with the calling thread's file-system identity (the
// effective user, unless the thread changed its file-system user). Safe from any thread.

#include <cstdint>
#include <optional>
#include <string>

namespace qv::PathAccess {

enum class Blocker : std::uint8_t {
    none,
    notAFolder,    // `at` is a file (or a link to nothing) where a folder has to be
    notAFile,      // `at` is a folder, or another item that is no regular file, where a file is kept
    othersItem,    // `at` belongs to another user (`owner`) and keeps this user out
    noPermission,  // `at` is the user's own, but its permissions keep the user out
    readOnlyDisk,  // the file system holding `at` cannot be written
    diskFull,      // the file system holding `at` has less than `nearlyFull` left for this user
};

struct Finding {
    Blocker blocker = Blocker::none;
    std::string at;     // the item in the way; empty with `none`
    std::string owner;  // with `othersItem`: the owner's login name, else their number
    bool operator==(const Finding&) const = default;
};

// Less room than this is as good as none: not enough for the files kept in such a folder.
inline constexpr std::uint64_t nearlyFull = 1 << 20;

// What keeps this user from making, reading and changing items in `folder` (an absolute path):
// every folder on the way must be one this user may pass through; `folder` must be a folder this
// user may write in or, when it is missing, the nearest folder above it, where it would be made;
// and the file system holding it must be writable with room left.
Finding folderForFiles(const std::string& folder);

enum class Use : std::uint8_t { read, readWrite };

// What keeps this user from `use` of the file `file` (an absolute path) and from making and
// replacing it: its folder as `folderForFiles` checks it, then, when the file exists, that it is
// a regular file this user may read (and write).
Finding fileFor(const std::string& file, Use use);

// The bytes a user without privileges may still write on the file system holding `path` (or the
// nearest folder above it that exists); none when that cannot be told.
std::optional<std::uint64_t> availableBytes(const std::string& path);

}  // namespace qv::PathAccess

#pragma once
// Moving items on disk without ever replacing what is already there.
//
// Thread safety: any thread. Each operation is safe against other processes changing the
// destination at the same time in the sense that an item that exists at the target is never
// replaced; it is not atomic across file systems (see `moveNoReplace`).

#include <string>
#include <system_error>

namespace qv::FileOperations {

// Moves the item at `from` (a file, a link, or a folder with everything in it) to `to`, which
// must not exist. Returns no error on success. On failure returns the system's error (EEXIST
// when something is at `to`, ENOENT when `from` is missing, ...) and leaves both places as they
// were.
// On one file system this is one rename that refuses to replace. Across file systems the item
// is copied (content, permissions, times, user extended attributes; links as links) under a
// hidden temporary name inside the folder of `to`, flushed to disk, renamed to `to` without
// replacing, and only then removed at `from`; on any failure the partial copy is removed. A file
// that changed while it was copied is not moved: the copy is removed and EBUSY returned. Of a
// moved folder only what the copy holds is removed at `from`: an item that was added or changed
// there during the copy, or that cannot be removed, stays at `from` with the folders around it
// (nothing is lost; no error is returned).
std::error_code moveNoReplace(const std::string& from, const std::string& to);

// The rename that `moveNoReplace` falls back to on a file system that does not support
// refusing to replace: files are hard-linked at `to` (which refuses to replace) and unlinked at
// `from`; folders, and files where hard links are not supported, get an empty item created
// exclusively at `to` as a reservation and are renamed over it. Both places must be on one file
// system. Returns no error on success; on failure returns the system's error and leaves both
// places as they were.
std::error_code renameReserving(const std::string& from, const std::string& to);

// True when something (also a dangling link) exists at `path`.
bool existsNoFollow(const std::string& path);

}  // namespace qv::FileOperations

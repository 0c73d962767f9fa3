#pragma once
// The engine's one way to list folders, look at items, write files whole and move items without
// ever replacing what is already there.
//
// Links inside a folder are never followed: a listing and `status` report a link as a link, a
// walk never enters one, and a move carries a link as a link. A path given to these operations
// may itself lead through links to where it points.
//
// Every write of file content and every rename that refuses to replace runs through the
// protected operations at the end, and so does asking whether a file is held open for writing,
// so a test double can fail a chosen write, act in the middle of a copy, make every move between
// two folders copy as if they lay on two file systems, or stand for a file system that cannot
// tell who writes a file.
//
// Thread safety: any thread; the object holds no state. Nothing here throws: failures come back
// as an absent value or an error code, and `errno` is left set as the failing call set it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "support/Clock.h"

namespace qv {

// What an item is, the item itself and not what a link leads to.
enum class EntryType : std::uint8_t { file, folder, link, other };

// One item of a folder.
struct DirectoryEntry {
    std::string name;
    EntryType type = EntryType::other;
    // When the listing was asked for file times: the modification time of an item that is not a
    // folder; absent for folders, and when the item could not be looked at.
    std::optional<TimePoint> modified;

    bool operator==(const DirectoryEntry&) const = default;
};

// What a listing reads besides names and types.
struct ListOptions {
    bool withHidden = true;      // false leaves out names starting with "."
    bool withFileTimes = false;  // fills `DirectoryEntry::modified`
};

// An item as `status` finds it.
struct FileStatus {
    EntryType type = EntryType::other;
    std::int64_t size = 0;
    std::uint32_t permissions = 0;  // the mode's permission bits
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    TimePoint accessed;
    TimePoint modified;
    TimePoint changed;  // the last change of content or attributes (ctime); never set by hand

    bool operator==(const FileStatus&) const = default;
};

// Whether a walk collects an item and looks inside it.
struct WalkStep {
    bool collect = false;
    bool descend = true;
};

class FileSystem {
public:
    // Whether any process holds a file open for writing, as the system tells it (`writersOf`).
    enum class Writers : std::uint8_t {
        none,     // no process holds it open for writing
        present,  // a process (this one too) holds it open for writing
        // The system cannot tell: not a regular file, a file this user may not read or take a
        // lease on (another user's), or a file system that gives no leases (NFS, FUSE)
        unknown,
    };

    // Where a move went, or why it did not happen (the target is then empty).
    struct MoveResult {
        std::string target;
        std::error_code error;
    };

    // How the hidden copy a move across file systems makes before it is complete is named: this,
    // then a UUID.
    static constexpr std::string_view partialCopyPrefix = ".quorvantel-move-";

    virtual ~FileSystem() = default;

    // The machine's own file system, shared by everything that does not get another one.
    static std::shared_ptr<const FileSystem> local();

    // --- Looking ---

    // The items of `folder` (all but "." and ".."), in the order the folder gives them, each
    // typed from the folder's own listing where the file system records types and looked at
    // otherwise. Absent when the folder cannot be opened; a listing that breaks off keeps what
    // it read.
    std::optional<std::vector<DirectoryEntry>> list(const std::string& folder,
                                                    const ListOptions& options = {}) const;
    // True when the folder at `folder` can be opened for listing now.
    bool canList(const std::string& folder) const;
    // The item at `path` itself; absent when there is none.
    std::optional<FileStatus> status(const std::string& path) const;
    // True when anything is at `path`, a dangling link too.
    bool exists(const std::string& path) const;
    // True when a folder is at `path` itself (a link to a folder is not one).
    bool isFolder(const std::string& path) const;
    // Whether a process holds the file at `path` (links followed) open for writing. Asks the
    // kernel by taking a read lease and giving it back at once, which it refuses while the file
    // is open for writing anywhere on this machine: some microseconds, no reading of content, no
    // change of the file's times. A process that opens the file for writing in those
    // microseconds waits for them to end. The first call makes SIGIO, which the kernel sends to
    // a lease's holder when another process opens the file, do nothing in this process where it
    // had its default action (ending the process).
    Writers writersOf(const std::string& path) const;
    // Visits every item below `folder`, depth first in listing order, calling `visit` with its
    // path and entry; returns the paths of the items it collects. A folder is entered right after
    // it is visited, unless the step says not to. An unreadable folder is passed over.
    std::vector<std::string> walk(
        const std::string& folder,
        const std::function<WalkStep(const std::string& path, const DirectoryEntry& entry)>& visit)
        const;

    // --- Writing ---

    // Replaces the file at `path` with `parts`, one after the other, in one step: a reader, or
    // the system after a crash, finds the old file or the new one, never a part of it; on
    // success the new file and its name are on disk when this returns. Missing
    // folders on the way are made. The new file is readable by its owner only. With
    // `setAsideTo`, what stood at `path` is moved there (replacing) as the new file takes its
    // place. On failure nothing changes and the error is returned.
    std::error_code writeAtomically(const std::string& path,
                                    std::span<const std::string_view> parts,
                                    const std::string& setAsideTo = {}) const;
    std::error_code writeAtomically(const std::string& path, std::string_view bytes,
                                    const std::string& setAsideTo = {}) const {
        return writeAtomically(path, std::span(&bytes, 1), setAsideTo);
    }
    // Makes the folder at `path`; EEXIST when anything is there already.
    std::error_code makeFolder(const std::string& path) const;
    // Makes the folder at `path` and the missing ones above it; true when a folder is there.
    bool makeFolders(const std::string& path) const;
    // Removes the item at `path` and, for a folder, everything in it; links are removed, not
    // followed. What cannot be removed stays.
    void removeAll(const std::string& path) const;

    // --- Moving ---

    // `name` when nothing is at `folder`/`name` (a dangling link counts as something), else the
    // first free of "stem 2.ext", "stem 3.ext", ... where with `keepExtension` the stem is the
    // name without its last extension, otherwise the whole name (and no extension).
    // Examples: "Invoice.pdf" -> "Invoice 2.pdf"; "archive.tar.gz" -> "archive.tar 2.gz";
    // "Photos" without `keepExtension` -> "Photos 2".
    std::string freeName(const std::string& folder, const std::string& name,
                         bool keepExtension) const;

    // Moves the item at `from` (a file, a link, or a folder with everything in it) to `to`, which
    // must not exist. Returns no error on success. On failure returns the system's error (EEXIST
    // when something is at `to`, ENOENT when `from` is missing, ...) and leaves both places as
    // they were.
    // On one file system this is one rename that refuses to replace. Across file systems the item
    // is copied (content, permissions, times, user extended attributes; links as links) under a
    // hidden temporary name inside the folder of `to`, flushed to disk, renamed to `to` without
    // replacing, and only then removed at `from`; on any failure the partial copy is removed. A
    // file that a process holds open for writing (`writersOf`) when its copy begins or before
    // the original is removed, or that changed in any way (size, content or attribute times, or
    // another file put in its place) between its copy being opened and the original being
    // removed, is not moved: the copy is removed, the original stays, and EBUSY is returned (so
    // too for a folder holding a file held open when its copy begins). Of a moved folder only
    // what the copy holds is removed at `from`: an item that was added or changed there during
    // the copy, that a process opened for writing meanwhile, or that cannot be removed, stays at
    // `from` with the folders around it (nothing is lost; no error is returned).
    std::error_code moveNoReplace(const std::string& from, const std::string& to) const;

    // Moves the item at `from` into `folder` under `freeName(folder, name, keepExtension)`.
    // Choosing the name and moving are two steps: when another item takes the chosen name in
    // between, nothing is replaced and the name is chosen again, up to eight times. Returns the
    // path the item went to, or the error of the last attempt.
    // `beforeMove`, when given, is called with each chosen path just before the item is moved
    // there (to note the move where a crash cannot lose it); an error it returns ends the call
    // with that error, nothing moved.
    MoveResult moveToFreeName(
        const std::string& from, const std::string& folder, const std::string& name,
        bool keepExtension,
        const std::function<std::error_code(const std::string& target)>& beforeMove = {}) const;

    // The rename `moveNoReplace` falls back to on a file system that cannot refuse to replace:
    // files are hard-linked at `to` (which refuses to replace) and unlinked at `from`; folders,
    // and files where hard links are not supported, get an empty item created exclusively at `to`
    // as a reservation and are renamed over it. Both places must be on one file system. Returns
    // no error on success; on failure the system's error, both places as they were.
    std::error_code renameReserving(const std::string& from, const std::string& to) const;

protected:
    // Writes all of `bytes` to the open file `descriptor`. The real one retries short writes.
    virtual std::error_code writeAll(int descriptor, std::string_view bytes) const;
    // Renames `from` to `to` on one file system, refusing to replace anything at `to`; EXDEV when
    // the two lie on different file systems.
    virtual std::error_code renameNoReplace(const std::string& from, const std::string& to) const;
    // Takes a read lease on `descriptor`, a regular file open for reading only, and gives it back
    // at once: no error when it could be taken, EAGAIN while any process holds the file open
    // for writing, another error where the system gives no lease on it.
    virtual std::error_code probeReadLease(int descriptor) const;

private:
    struct CopiedItem;

    // `writersOf` for the regular file open for reading only at `descriptor`.
    Writers writersOfOpen(int descriptor) const;

    std::error_code moveAcrossFileSystems(const std::string& from, const std::string& to) const;
    std::error_code copyItem(const std::string& from, const std::string& to,
                             std::vector<CopiedItem>& copied) const;
    std::error_code copyFile(const std::string& from, const std::string& to,
                             const FileStatus& status) const;
};

}  // namespace qv

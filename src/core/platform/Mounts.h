#pragma once
// The system's table of mounted file systems, read in the kernel's mountinfo text form so that
// tests can hand in any table they like.
//
// `MountTable` gives the text; `parseMountInfo` turns it into entries. This is the one reader of
// the mount table: drives, places and the folder search all take their mounts from here.
// Implementations are safe from any thread and never throw: a table that cannot be read is an
// empty text.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// One mounted file system. Paths are decoded (the kernel writes a blank as "\040").
struct MountEntry {
    std::string mountPoint;      // absolute path where the file system is mounted
    std::string fileSystemType;  // "ext4", "vfat", "fuse.rclone", ...
    std::string source;          // "/dev/sdb1", a server share, or a placeholder such as "tmpfs"
    bool readOnly = false;       // the mount or its file system is mounted read-only

    bool operator==(const MountEntry&) const = default;
};

// The source of the mount table text.
class MountTable {
public:
    virtual ~MountTable() = default;
    // The whole table in the format of /proc/self/mountinfo; empty when it cannot be read.
    virtual std::string mountInfo() const = 0;

    // The entries of `mountInfo()`, parsed as `parseMountInfo` does; empty when unreadable.
    std::vector<MountEntry> entries() const;

    // The table of this process, read afresh on every call.
    static const MountTable& system();
};

// The entries of a mountinfo text, in its order. Lines that do not have the format's fields
// (mount point as the fifth field, then a "-" separator, the type and the source) are skipped.
// A mount is read-only when its own options or its file system's options say "ro".
std::vector<MountEntry> parseMountInfo(std::string_view text);

// The mount points whose entries differ between two tables (mounted, unmounted, or mounted anew
// with other options or another source), each once, in the order met (`before` first).
std::vector<std::string> changedMountPoints(const std::vector<MountEntry>& before,
                                            const std::vector<MountEntry>& after);

// Whether a file system of this type keeps its data on another machine (NFS, SMB, SSHFS, ...).
bool isNetworkFileSystem(std::string_view fileSystemType);

}  // namespace qv

#pragma once
// The file systems mounted on this computer, with the properties the drive rules read: whether
// a mount is read-only, whether it is the root file system, and whether it is local (a network
// share is not). Safe from any thread; never throws.

#include <optional>
#include <string>
#include <vector>

namespace qv {

struct MountedVolume {
    std::string path;  // the mount point
    bool readOnly = false;
    bool rootFileSystem = false;  // mounted at "/"
    std::optional<bool> local;    // false for network file systems; absent when unknown
    bool operator==(const MountedVolume&) const = default;
};

// The mounts of this process's mount table, in table order; empty when it cannot be read.
std::vector<MountedVolume> mountedVolumes();

}  // namespace qv

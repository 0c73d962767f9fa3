/*
 * Walks the process's mount table once and turns each record into a `MountedVolume`, judging
 * locality by file-system type alone.
 */
#include "platform/MountedVolumes.h"

#include <mntent.h>

#include <cstdio>
#include <string_view>

namespace qv {
namespace {

// File-system types whose data lives on another machine.
bool isNetworkType(std::string_view type) {
    // Whole names are compared, so a type missing here, even another "fuse." one, counts as local.
    static constexpr std::string_view network[] = {
        "nfs",        "nfs4",        "cifs",        "smb3",  "smbfs",
        "ncpfs",      "afs",         "9p",          "ceph",  "glusterfs",
        "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "davfs", "fuse.gvfsd-fuse"};
    for (std::string_view candidate : network) {
        if (type == candidate) return true;
    }
    return false;
}

}  // namespace

std::vector<MountedVolume> mountedVolumes() {
    std::vector<MountedVolume> volumes;
    FILE* table = setmntent("/proc/self/mounts", "r");
    if (table == nullptr) return volumes;
    mntent entry{};
    char buffer[4096];
    // The strings in `entry` point into `buffer`, which the next call overwrites, so the path is
    // copied within the pass.
    while (getmntent_r(table, &entry, buffer, sizeof buffer) != nullptr) {
        MountedVolume volume;
        volume.path = entry.mnt_dir;
        // Matches a whole option: "errors=remount-ro" does not count as "ro".
        volume.readOnly = hasmntopt(&entry, "ro") != nullptr;
        volume.rootFileSystem = volume.path == "/";
        volume.local = !isNetworkType(entry.mnt_type);
        volumes.push_back(std::move(volume));
    }
    endmntent(table);
    return volumes;
}

}  // namespace qv

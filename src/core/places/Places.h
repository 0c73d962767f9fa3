#pragma once
// Small rules about places and the drives they live on: which drive a path lies on, whether that
// drive is mounted now, how a place is grouped for display, which standard home folders could
// still be added, and which drives are mounted.
//
// Drives are the file systems mounted right below the volume roots of `PlatformLayout::current()`
// ("/media/<user>/<name>", "/run/media/<user>/<name>"). Every
// operation reads the system afresh, is safe from any thread and never throws.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "model/CloudRoot.h"
#include "places/PlatformLayout.h"
#include "platform/Mounts.h"

namespace qv {

// Where a place lives, for grouping places on screen.
struct PlaceGroup {
    enum class Case : std::uint8_t {
        cloud,  // kept by a cloud-storage provider (any place whose kind is not local)
        mac,    // a local place on this computer's own disks
        drive,  // a local place on the drive named `driveName`
    };

    Case kind = Case::mac;
    std::string driveName;  // empty unless kind is drive

    static PlaceGroup cloud() { return {Case::cloud, {}}; }
    static PlaceGroup mac() { return {Case::mac, {}}; }
    static PlaceGroup drive(std::string name) { return {Case::drive, std::move(name)}; }

    // Same case and, for drives, the same name (plain string equality).
    bool operator==(const PlaceGroup&) const = default;
};

namespace Places {

// The name of the drive `path` lies on: the component right below a volume root;
// absent for any other path, and for a drive parent itself. Text only, so an unplugged drive's
// name is still given.
std::optional<std::string> volumeName(std::string_view path);

// cloud for every kind but local; drive(name) for a local place on a drive; mac otherwise.
PlaceGroup group(const CloudRoot& root);

// False only when `path` lies on a drive (below a volume root of `layout`) whose folder is not a
// mount point in `mounts` now. A path elsewhere is available even when nothing exists there.
bool isAvailable(std::string_view path, const MountTable& mounts = MountTable::system(),
                 const PlatformLayout& layout = PlatformLayout::current());

// Of the user's Documents, Desktop and Pictures folders (as the desktop names them,
// XdgFolders::userFolder), in this order, those that exist and are not in `added`.
std::vector<std::string> quickAdds(const std::unordered_set<std::string>& added);

// The names of the mounted drives in the user's localised order (numbers by value, so "Disk 2"
// comes before "Disk 10"), each once.
std::vector<std::string> mountedDrives(const MountTable& mounts = MountTable::system());

// True when one of `mountPoints` (file systems mounted or unmounted) concerns the places: it lies
// below a volume root of `layout` (a drive), or it is, holds or lies inside one of `folders` (the
// places' folders and the folder cloud places are found in). Snap, container and desktop-session
// mounts elsewhere concern none. Text only.
bool concernsPlaces(const std::vector<std::string>& mountPoints,
                    const std::vector<std::string>& folders, const PlatformLayout& layout);

}  // namespace Places
}  // namespace qv

template <>
struct std::hash<qv::PlaceGroup> {
    std::size_t operator()(const qv::PlaceGroup& group) const noexcept;
};

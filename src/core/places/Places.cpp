/*
 * Finds the drive a path lies on from its text and a PlatformLayout, and builds most other answers
 * on that. driveOf is the shared step: volumeName and group use the drive's name, while
 * isAvailable and mountedDrives compare its folder with the mount points in a MountTable.
 * concernsPlaces asks the layout directly, and quickAdds looks at the user's standard folders
 * instead. Nothing is kept here between calls.
 */
#include "places/Places.h"

#include <algorithm>

#include "model/HashCombine.h"
#include "places/PathComponents.h"
#include "places/PlatformLayout.h"
#include "platform/FileChecks.h"
#include "support/Path.h"
#include "support/Text.h"
#include "support/XdgFolders.h"

namespace qv::Places {
namespace {

struct DriveLocation {
    std::string name;
    std::string folder;  // the drive's mount folder
};

std::optional<DriveLocation> driveOf(std::string_view path,
                                     const PlatformLayout& layout = PlatformLayout::current()) {
    const std::string parent = layout.volumeRootHolding(path);
    if (parent.empty()) return std::nullopt;
    // The layout's answer guarantees the path has more components than its volume root.
    const std::string name = pathComponents(path)[pathComponents(parent).size()];
    // For /media/ann/USB/Tax below the root /media/ann, the root has two components, so index 2
    // gives USB and the folder is /media/ann/USB.
    return DriveLocation{name, Path::appending(parent, name)};
}

}  // namespace

std::optional<std::string> volumeName(std::string_view path) {
    auto drive = driveOf(path);
    if (!drive) return std::nullopt;
    return std::move(drive->name);
}

PlaceGroup group(const CloudRoot& root) {
    // The kind is tested first, so a cloud place whose folder lies on a drive is still grouped as
    // cloud.
    if (root.kind != CloudProviderKind::local) return PlaceGroup::cloud();
    if (auto name = volumeName(root.path)) return PlaceGroup::drive(std::move(*name));
    return PlaceGroup::mac();
}

bool isAvailable(std::string_view path, const MountTable& mounts, const PlatformLayout& layout) {
    const auto drive = driveOf(path, layout);
    if (!drive) return true;
    const std::vector<MountEntry> entries = mounts.entries();
    // Compares whole mount points: a mount deeper inside the drive's folder doesn't make the drive
    // available.
    return std::any_of(entries.begin(), entries.end(),
                       [&](const MountEntry& entry) { return entry.mountPoint == drive->folder; });
}

std::vector<std::string> quickAdds(const std::unordered_set<std::string>& added) {
    using XdgFolders::UserFolder;
    std::vector<std::string> result;
    for (const UserFolder which :
         {UserFolder::documents, UserFolder::desktop, UserFolder::pictures}) {
        std::string candidate = XdgFolders::userFolder(which);
        if (added.contains(candidate) || !FileChecks::exists(candidate)) continue;
        result.push_back(std::move(candidate));
    }
    return result;
}

std::vector<std::string> mountedDrives(const MountTable& mounts) {
    std::vector<std::string> names;
    std::unordered_set<std::string> seenFolders;
    for (const MountEntry& entry : mounts.entries()) {
        const auto drive = driveOf(entry.mountPoint);
        // Only a mount right at a drive folder is a drive; mounts inside a drive are not.
        if (!drive || drive->folder != entry.mountPoint) continue;
        // A mount table can list one mount point more than once. The key is the folder, not the
        // name, so drives of the same name below two volume roots both stay.
        if (!seenFolders.insert(drive->folder).second) continue;
        names.push_back(drive->name);
    }
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return Text::compareLocalized(a, b) < 0;
    });
    return names;
}

bool concernsPlaces(const std::vector<std::string>& mountPoints,
                    const std::vector<std::string>& folders, const PlatformLayout& layout) {
    return std::any_of(mountPoints.begin(), mountPoints.end(), [&](const std::string& mount) {
        if (!layout.volumeRootHolding(mount).empty()) return true;
        return std::any_of(folders.begin(), folders.end(), [&](const std::string& folder) {
            // Both directions matter: a mount inside a place changes part of what it holds, and a
            // mount above a place can make the whole folder appear or vanish.
            return Path::isInside(mount, folder) || Path::isInside(folder, mount);
        });
    });
}

}  // namespace qv::Places

std::size_t std::hash<qv::PlaceGroup>::operator()(const qv::PlaceGroup& group) const noexcept {
    std::size_t seed = 0;
    qv::hashCombine(seed, static_cast<std::size_t>(group.kind));
    // Equality compares driveName for all kinds, but leaving it out here for the others keeps the
    // hash valid: equal groups still hash alike.
    if (group.kind == qv::PlaceGroup::Case::drive) qv::hashCombine(seed, group.driveName);
    return seed;
}

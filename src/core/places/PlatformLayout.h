#pragma once
// Where the platform keeps the folders that folder search treats specially: the folders under
// which drives are mounted, the top-level system folders never offered as destinations, the
// user's private library folder and the cloud-storage mounts inside the home folder.
//
// One description serves every rule that looks at these paths (offering, display paths,
// locations, drive lists), so a computer's layout changes in one value. `forLinux` is the layout
// this program runs with; `forMac` describes the other common layout and lets the rules be
// checked against paths such as "/Volumes/Backup" or "~/Library/CloudStorage/Dropbox".
// A plain value; safe to copy and read from any thread.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

struct PlatformLayout {
    // Absolute folders whose sub-folders are mounted drives ("/Volumes"; "/media/u").
    std::vector<std::string> volumeRoots;
    // First path components never offered ("System", "usr", ...), compared exactly.
    std::vector<std::string> refusedTopLevelNames;
    // The user's private library folder, relative to home ("Library"); empty when the platform
    // keeps such data in hidden folders, which are refused anyway.
    std::string userLibrary;
    // Folder of cloud-storage mounts, relative to home ("Library/CloudStorage"; "CloudStorage").
    std::string cloudStorage;
    // Folder of iCloud containers, relative to home ("Library/Mobile Documents"); empty when the
    // platform has none.
    std::string mobileDocuments;

    // The layout of a Mac.
    static PlatformLayout forMac();
    // The layout of a Linux desktop for the given user name: drives under "/media/<user>" and
    // "/run/media/<user>", cloud mounts in "~/CloudStorage".
    static PlatformLayout forLinux(std::string_view userName);
    // The layout of this computer: `forLinux` for the current user ($USER, else the password
    // database's name for the real user id).
    static const PlatformLayout& current();

    // The volume root that `path` lies strictly below, or empty when it lies below none.
    std::string volumeRootHolding(std::string_view path) const;
    // True when `path` is a volume root or a folder that holds one ("/run/media", "/Volumes").
    bool isVolumeRootOrAbove(std::string_view path) const;

    bool operator==(const PlatformLayout&) const = default;
};

}  // namespace qv

/*
 * Describes where a platform mounts drives, keeps cloud folders and has system folders, and
 * answers questions about paths from that. forMac and forLinux fill in the values, and current
 * keeps the Linux layout for the user running the program. volumeRootHolding and
 * isVolumeRootOrAbove compare component by component, so doubled or trailing slashes make no
 * difference.
 */
#include "places/PlatformLayout.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "places/PathComponents.h"

namespace qv {
namespace {

std::string currentUserName() {
    if (const char* user = std::getenv("USER"); user != nullptr && *user != '\0') return user;
    // The fallback when USER is unset or empty. getpwuid returns storage that later calls may
    // overwrite, so the name is copied into the returned string at once.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_name != nullptr) {
        return entry->pw_name;
    }
    return {};
}

}  // namespace

PlatformLayout PlatformLayout::forMac() {
    PlatformLayout layout;
    layout.volumeRoots = {"/Volumes"};
    layout.refusedTopLevelNames = {"System", "Library", "Applications", "usr",   "bin",
                                   "sbin",   "private", "opt",          "cores", "dev",
                                   "etc",    "tmp",     "var"};
    layout.userLibrary = "Library";
    layout.cloudStorage = "Library/CloudStorage";
    layout.mobileDocuments = "Library/Mobile Documents";
    return layout;
}

PlatformLayout PlatformLayout::forLinux(std::string_view userName) {
    PlatformLayout layout;
    // A user name with a "/" or an empty one would point the roots somewhere else entirely.
    if (!userName.empty() && userName.find('/') == std::string_view::npos && userName != "." &&
        userName != "..") {
        // For the user ann these are /media/ann and /run/media/ann; their order decides which root
        // volumeRootHolding tries first.
        layout.volumeRoots = {"/media/" + std::string(userName),
                              "/run/media/" + std::string(userName)};
    }
    // The file-system hierarchy's system folders; "media" and "run" are refused too, except the
    // drives below the user's own volume roots.
    layout.refusedTopLevelNames = {"bin",    "boot",       "dev",   "etc", "lib",  "lib32", "lib64",
                                   "libx32", "lost+found", "media", "opt", "proc", "root",  "run",
                                   "sbin",   "snap",       "srv",   "sys", "tmp",  "usr",   "var"};
    layout.cloudStorage = "CloudStorage";
    return layout;
}

const PlatformLayout& PlatformLayout::current() {
    // Built once, on the first call, and initialised safely even when threads race to it. A later
    // change of USER has no effect.
    static const PlatformLayout layout = forLinux(currentUserName());
    return layout;
}

std::string PlatformLayout::volumeRootHolding(std::string_view path) const {
    const std::vector<std::string> parts = pathComponents(path);
    for (const std::string& root : volumeRoots) {
        const std::vector<std::string> rootParts = pathComponents(root);
        // Strictly longer, so a root doesn't hold itself: /media/ann gives no answer, while
        // /media/ann/USB gives /media/ann. Callers rely on this to read the component after the
        // root.
        if (parts.size() > rootParts.size() && startsWithComponents(parts, rootParts)) return root;
    }
    return {};
}

bool PlatformLayout::isVolumeRootOrAbove(std::string_view path) const {
    const std::vector<std::string> parts = pathComponents(path);
    for (const std::string& root : volumeRoots) {
        // Here the path is the prefix and the root the longer list. With the root /media/ann, both
        // /media and /media/ann match but /media/ann/USB doesn't; "/" has no components and so
        // matches any root.
        if (startsWithComponents(pathComponents(root), parts)) return true;
    }
    return false;
}

}  // namespace qv

#include "platform/PathAccess.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/UserAccounts.h"
#include "support/Path.h"

namespace qv::PathAccess {
namespace {

// The user the file system takes this thread for: asking to become a user that cannot exist
// changes nothing and answers the current one.
uid_t fileSystemUser() {
    return static_cast<uid_t>(::setfsuid(static_cast<uid_t>(-1)));
}

std::string ownerName(uid_t owner) {
    if (const auto account = userAccount(owner); account && !account->name.empty())
        return account->name;
    return std::to_string(owner);
}

// Why this user may not use the existing item `path` (found as `info`) as `mode` (the bits of
// access(2)) asks; `none` when it may.
Finding refusal(const std::string& path, const struct stat& info, int mode) {
    if (::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0) return {};
    if (errno == EROFS) return {Blocker::readOnlyDisk, path, {}};
    if (errno != EACCES && errno != EPERM) return {};  // gone meanwhile: nothing in the way
    if (info.st_uid != fileSystemUser()) {
        return {Blocker::othersItem, path, ownerName(info.st_uid)};
    }
    return {Blocker::noPermission, path, {}};
}

Finding room(const std::string& folder) {
    const std::optional<std::uint64_t> left = availableBytes(folder);
    if (left && *left < nearlyFull) return {Blocker::diskFull, folder, {}};
    return {};
}

// True when a link is at `path` that leads nowhere.
bool isDanglingLink(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

}  // namespace

Finding folderForFiles(const std::string& folder) {
    const std::string target = Path::standardized(folder);
    if (!target.starts_with('/')) return {};
    // From the root down: every folder on the way must let the user through, and the last one
    // that exists is where the rest would be made.
    std::string existing = "/";
    struct stat existingInfo {};
    if (::stat(existing.c_str(), &existingInfo) != 0) return {};
    std::size_t at = 1;
    while (at < target.size()) {
        const std::size_t slash = target.find('/', at);
        const std::string next = target.substr(0, slash);
        at = slash == std::string::npos ? target.size() : slash + 1;
        if (Finding through = refusal(existing, existingInfo, X_OK); through.blocker != Blocker::none)
            return through;
        struct stat info {};
        if (::stat(next.c_str(), &info) != 0) {
            if (errno != ENOENT) return {};
            if (isDanglingLink(next)) return {Blocker::notAFolder, next, {}};
            break;
        }
        if (!S_ISDIR(info.st_mode)) return {Blocker::notAFolder, next, {}};
        existing = next;
        existingInfo = info;
    }
    if (Finding making = refusal(existing, existingInfo, W_OK | X_OK);
        making.blocker != Blocker::none)
        return making;
    return room(existing);
}

Finding fileFor(const std::string& file, Use use) {
    const std::string target = Path::standardized(file);
    if (Finding folder = folderForFiles(Path::parent(target)); folder.blocker != Blocker::none)
        return folder;
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        return errno == ENOENT && isDanglingLink(target) ? Finding{Blocker::notAFile, target, {}}
                                                         : Finding{};
    }
    if (!S_ISREG(info.st_mode)) return {Blocker::notAFile, target, {}};
    return refusal(target, info, use == Use::read ? R_OK : R_OK | W_OK);
}

std::optional<std::uint64_t> availableBytes(const std::string& path) {
    std::string existing = Path::standardized(path);
    for (;;) {
        struct statvfs info {};
        if (::statvfs(existing.c_str(), &info) == 0) {
            return static_cast<std::uint64_t>(info.f_bavail) *
                   static_cast<std::uint64_t>(info.f_frsize);
        }
        const std::string above = Path::parent(existing);
        if (above.empty() || above == existing) return std::nullopt;
        existing = above;
    }
}

}  // namespace qv::PathAccess

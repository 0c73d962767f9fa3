#include "platform/FileOperations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "support/FileDescriptor.h"
#include "support/Path.h"
#include "support/Uuid.h"

namespace qv::FileOperations {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

// One rename on one file system that never replaces an item at `to`.
std::error_code renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return renameReserving(from, to);
    return lastError();
}

// Copies the extended attributes of the user namespace (such as the address a download came
// from), as far as the target's file system takes them; a failure loses only the attribute.
void copyUserAttributes(int from, int to) {
    const ssize_t size = ::flistxattr(from, nullptr, 0);
    if (size <= 0) return;
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t listed = ::flistxattr(from, names.data(), names.size());
    if (listed <= 0) return;
    names.resize(static_cast<std::size_t>(listed));
    for (std::size_t at = 0; at < names.size();) {
        const std::string name = names.c_str() + at;
        at += name.size() + 1;
        if (!name.starts_with("user.")) continue;
        const ssize_t length = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (length < 0) continue;
        std::string value(static_cast<std::size_t>(length), '\0');
        const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0) continue;
        ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0);
    }
}

void setTimes(const std::string& path, const struct stat& status) {
    const timespec times[2] = {status.st_atim, status.st_mtim};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

std::error_code copyFile(const std::string& from, const std::string& to,
                         const struct stat& status) {
    const FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!source.valid()) return lastError();
    const FileDescriptor target(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777));
    if (!target.valid()) return lastError();
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (got == 0) break;
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(target.get(), buffer.data() + written,
                                        static_cast<std::size_t>(got - written));
            if (put < 0) {
                if (errno == EINTR) continue;
                return lastError();
            }
            written += put;
        }
    }
    copyUserAttributes(source.get(), target.get());
    if (::fchmod(target.get(), status.st_mode & 07777) != 0) return lastError();
    // The source is removed once the copy is in place, so the copy must be on disk first.
    if (::fsync(target.get()) != 0) return lastError();
    const timespec times[2] = {status.st_atim, status.st_mtim};
    ::futimens(target.get(), times);
    return {};
}

// A source item copied completely, as it was when it was copied.
struct CopiedItem {
    std::string path;
    struct stat status;
};

// Copies the item at `from` to `to` (which must not exist), folders with everything in them.
// Appends each source item to `copied` once its copy is complete, the items inside a folder
// before the folder.
std::error_code copyItem(const std::string& from, const std::string& to,
                         std::vector<CopiedItem>& copied) {
    struct stat status {};
    if (::lstat(from.c_str(), &status) != 0) return lastError();
    if (S_ISREG(status.st_mode)) {
        if (auto error = copyFile(from, to, status)) return error;
        copied.push_back({from, status});
        return {};
    }
    if (S_ISLNK(status.st_mode)) {
        std::string target(static_cast<std::size_t>(status.st_size) + 1, '\0');
        const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
        if (length < 0) return lastError();
        target.resize(static_cast<std::size_t>(length));
        if (::symlink(target.c_str(), to.c_str()) != 0) return lastError();
        setTimes(to, status);
        copied.push_back({from, status});
        return {};
    }
    if (!S_ISDIR(status.st_mode)) return std::make_error_code(std::errc::not_supported);

    if (::mkdir(to.c_str(), 0700) != 0) return lastError();
    DIR* directory = ::opendir(from.c_str());
    if (directory == nullptr) return lastError();
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(directory);
    for (const auto& name : names) {
        if (auto error = copyItem(Path::appending(from, name), Path::appending(to, name), copied)) {
            return error;
        }
    }
    const FileDescriptor folder(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        const FileDescriptor original(::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (original.valid()) copyUserAttributes(original.get(), folder.get());
        ::fsync(folder.get());
    }
    if (::chmod(to.c_str(), status.st_mode & 07777) != 0) return lastError();
    setTimes(to, status);
    copied.push_back({from, status});
    return {};
}

// True when the item at the copied path is still the one that was copied, unchanged.
bool unchangedSinceCopied(const CopiedItem& item) {
    struct stat now {};
    if (::lstat(item.path.c_str(), &now) != 0) return false;
    const struct stat& then = item.status;
    return now.st_ino == then.st_ino && now.st_dev == then.st_dev && now.st_size == then.st_size &&
           now.st_mtim.tv_sec == then.st_mtim.tv_sec && now.st_mtim.tv_nsec == then.st_mtim.tv_nsec;
}

// Removes the source items of a folder that was copied, as far as the copy holds them: an item
// that was changed or added after it was copied stays, and so do the folders around it.
void removeCopied(const std::vector<CopiedItem>& copied) {
    for (const CopiedItem& item : copied) {
        if (S_ISDIR(item.status.st_mode)) {
            ::rmdir(item.path.c_str());  // fails, keeping it, when something is left inside
        } else if (unchangedSinceCopied(item)) {
            ::unlink(item.path.c_str());
        }
    }
}

void removeItem(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::error_code moveAcrossFileSystems(const std::string& from, const std::string& to) {
    if (existsNoFollow(to)) return std::make_error_code(std::errc::file_exists);
    const std::string temporary =
        Path::appending(Path::parent(to), ".quorvantel-move-" + makeUuid());
    std::vector<CopiedItem> copied;
    if (auto error = copyItem(from, temporary, copied)) {
        removeItem(temporary);
        return error;
    }
    if (auto error = renameNoReplace(temporary, to)) {
        removeItem(temporary);
        return error;
    }
    if (S_ISDIR(copied.back().status.st_mode)) {
        // Whatever reached the folder while it was being copied is not in the copy: it stays.
        removeCopied(copied);
        return {};
    }
    // A file written to while it was copied is not moved: it stays, complete, where it is.
    std::error_code error;
    if (!unchangedSinceCopied(copied.back())) {
        error = std::make_error_code(std::errc::device_or_resource_busy);
    } else if (::unlink(from.c_str()) != 0) {
        error = lastError();
    }
    if (error) ::unlink(to.c_str());  // the source stays where it was: undo the copy
    return error;
}

}  // namespace

// A rename may replace only what this function itself just created as a reservation.
std::error_code renameReserving(const std::string& from, const std::string& to) {
    struct stat status {};
    if (::lstat(from.c_str(), &status) != 0) return lastError();
    if (S_ISDIR(status.st_mode)) {
        if (::mkdir(to.c_str(), 0700) != 0) return lastError();
        if (::rename(from.c_str(), to.c_str()) != 0) {
            const auto error = lastError();
            ::rmdir(to.c_str());
            return error;
        }
        return {};
    }
    if (::link(from.c_str(), to.c_str()) == 0) {
        if (::unlink(from.c_str()) != 0) {
            const auto error = lastError();
            ::unlink(to.c_str());
            return error;
        }
        return {};
    }
    if (errno == EEXIST || errno == ENOENT) return lastError();
    const int reserved = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (reserved < 0) return lastError();
    ::close(reserved);
    if (::rename(from.c_str(), to.c_str()) != 0) {
        const auto error = lastError();
        ::unlink(to.c_str());
        return error;
    }
    return {};
}

bool existsNoFollow(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0;
}

std::error_code moveNoReplace(const std::string& from, const std::string& to) {
    const auto error = renameNoReplace(from, to);
    if (error.value() == EXDEV) return moveAcrossFileSystems(from, to);
    return error;
}

}  // namespace qv::FileOperations

#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "support/FileDescriptor.h"
#include "support/Path.h"
#include "support/Uuid.h"

namespace qv {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

TimePoint timeOf(const timespec& time) {
    return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec)));
}

timespec timespecOf(TimePoint time) {
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return {static_cast<time_t>(nanoseconds / 1'000'000'000),
            static_cast<long>(nanoseconds % 1'000'000'000)};
}

EntryType typeOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryType::file;
    if (S_ISDIR(mode)) return EntryType::folder;
    if (S_ISLNK(mode)) return EntryType::link;
    return EntryType::other;
}

FileStatus statusOf(const struct stat& info) {
    return FileStatus{typeOf(info.st_mode),
                      static_cast<std::int64_t>(info.st_size),
                      static_cast<std::uint32_t>(info.st_mode & 07777),
                      static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino),
                      timeOf(info.st_atim),
                      timeOf(info.st_mtim),
                      timeOf(info.st_ctim)};
}

// The type a folder's listing records for an entry; absent where it records none.
std::optional<EntryType> recordedType(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryType::file;
        case DT_DIR:
            return EntryType::folder;
        case DT_LNK:
            return EntryType::link;
        case DT_UNKNOWN:
            return std::nullopt;
        default:
            return EntryType::other;
    }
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

void setTimes(const std::string& path, const FileStatus& status) {
    const timespec times[2] = {timespecOf(status.accessed), timespecOf(status.modified)};
    ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW);
}

// True when `now` is the item `then` describes, unchanged: a write changes its size or times,
// and a change of its attributes its change time, which nothing can set back.
bool sameUnchanged(const FileStatus& now, const FileStatus& then) {
    return now.inode == then.inode && now.device == then.device && now.size == then.size &&
           now.modified == then.modified && now.changed == then.changed;
}

// True when the item at `path` is still the one `then` describes, unchanged.
bool unchangedSince(const std::string& path, const FileStatus& then, const FileSystem& files) {
    const std::optional<FileStatus> now = files.status(path);
    return now && sameUnchanged(*now, then);
}

// The open file as it is now; absent when it cannot be looked at.
std::optional<FileStatus> openStatus(int descriptor) {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return std::nullopt;
    return statusOf(info);
}

std::error_code changedError() {
    return std::make_error_code(std::errc::device_or_resource_busy);
}

// The kernel sends SIGIO to a lease's holder when another process opens the file for writing;
// by default that ends the process. A probe holds its lease for microseconds, yet an opening may
// fall into them: SIGIO does nothing here, unless someone gave it a handler of their own.
void keepLeaseBreaksHarmless() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction current {};
        if (::sigaction(SIGIO, nullptr, &current) != 0) return;
        if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
        struct sigaction nothing {};
        nothing.sa_handler = [](int) {};
        nothing.sa_flags = SA_RESTART;
        ::sigemptyset(&nothing.sa_mask);
        ::sigaction(SIGIO, &nothing, nullptr);
    });
}

}  // namespace

// A source item copied completely, as it was when it was copied.
struct FileSystem::CopiedItem {
    std::string path;
    FileStatus status;
};

std::shared_ptr<const FileSystem> FileSystem::local() {
    static const auto shared = std::make_shared<const FileSystem>();
    return shared;
}

// --- Looking ---

std::optional<std::vector<DirectoryEntry>> FileSystem::list(const std::string& folder,
                                                            const ListOptions& options) const {
    const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid()) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    // Read straight from the folder in large blocks: no stream object to allocate per folder.
    alignas(dirent64) char block[32 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(directory.get(), block, sizeof block);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (ssize_t at = 0; at < got;) {
            const auto* record = reinterpret_cast<const dirent64*>(block + at);
            at += record->d_reclen;
            const std::string_view name = record->d_name;
            if (name == "." || name == "..") continue;
            if (!options.withHidden && name.front() == '.') continue;
            DirectoryEntry& entry = entries.emplace_back();
            entry.name = name;
            const std::optional<EntryType> recorded = recordedType(record->d_type);
            if (recorded) entry.type = *recorded;
            const bool wantsTime = options.withFileTimes && entry.type != EntryType::folder;
            if (recorded && !wantsTime) continue;
            struct stat info {};
            if (::fstatat(directory.get(), record->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
                continue;
            }
            entry.type = typeOf(info.st_mode);
            if (options.withFileTimes && entry.type != EntryType::folder) {
                entry.modified = timeOf(info.st_mtim);
            }
        }
    }
    return entries;
}

bool FileSystem::canList(const std::string& folder) const {
    return FileDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)).valid();
}

std::optional<FileStatus> FileSystem::status(const std::string& path) const {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
    return statusOf(info);
}

bool FileSystem::exists(const std::string& path) const {
    return status(path).has_value();
}

bool FileSystem::isFolder(const std::string& path) const {
    const std::optional<FileStatus> found = status(path);
    return found && found->type == EntryType::folder;
}

FileSystem::Writers FileSystem::writersOf(const std::string& path) const {
    // Not waiting on a named pipe's writer, and leaving the access time alone where the file is
    // this user's own (elsewhere O_NOATIME is refused).
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    FileDescriptor file(::open(path.c_str(), flags | O_NOATIME));
    if (!file.valid() && errno == EPERM) file.reset(::open(path.c_str(), flags));
    if (!file.valid()) return Writers::unknown;
    return writersOfOpen(file.get());
}

FileSystem::Writers FileSystem::writersOfOpen(int descriptor) const {
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) return Writers::unknown;
    keepLeaseBreaksHarmless();
    const std::error_code error = probeReadLease(descriptor);
    if (!error) return Writers::none;
    if (error == std::errc::resource_unavailable_try_again) return Writers::present;
    return Writers::unknown;
}

std::error_code FileSystem::probeReadLease(int descriptor) const {
    if (::fcntl(descriptor, F_SETLEASE, F_RDLCK) != 0) return lastError();
    ::fcntl(descriptor, F_SETLEASE, F_UNLCK);
    return {};
}

std::vector<std::string> FileSystem::walk(
    const std::string& folder,
    const std::function<WalkStep(const std::string& path, const DirectoryEntry& entry)>& visit)
    const {
    std::vector<std::string> collected;
    const std::optional<std::vector<DirectoryEntry>> entries = list(folder);
    if (!entries) return collected;
    for (const DirectoryEntry& entry : *entries) {
        std::string path = Path::appending(folder, entry.name);
        const WalkStep step = visit(path, entry);
        const bool enter = step.descend && entry.type == EntryType::folder;
        if (step.collect) collected.push_back(path);
        if (!enter) continue;
        std::vector<std::string> below = walk(path, visit);
        collected.insert(collected.end(), std::make_move_iterator(below.begin()),
                         std::make_move_iterator(below.end()));
    }
    return collected;
}

// --- Writing ---

std::error_code FileSystem::writeAtomically(const std::string& path,
                                            std::span<const std::string_view> parts,
                                            const std::string& setAsideTo) const {
    const std::string folder = Path::parent(path);
    if (!folder.empty()) makeFolders(folder);
    // A temporary file beside the real one, then a rename: a reader (or a crash) sees either the
    // old file or the new one, never half of one.
    const std::string temporary = path + ".new-" + makeUuid();
    FileDescriptor file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.valid()) return lastError();
    std::error_code error;
    for (const std::string_view part : parts) {
        if (!error) error = writeAll(file.get(), part);
    }
    if (!error && ::fsync(file.get()) != 0) error = lastError();
    if (::close(file.release()) != 0 && !error) error = lastError();
    const bool settingAside = !setAsideTo.empty() && exists(path);
    if (!error && settingAside && ::rename(path.c_str(), setAsideTo.c_str()) != 0) {
        error = lastError();
    }
    if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = lastError();
        if (settingAside) ::rename(setAsideTo.c_str(), path.c_str());
    }
    if (error) {
        ::unlink(temporary.c_str());
        return error;
    }
    // The new name is on disk only once its folder is.
    const FileDescriptor container(
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (container.valid()) ::fsync(container.get());
    return {};
}

std::error_code FileSystem::makeFolder(const std::string& path) const {
    if (::mkdir(path.c_str(), 0777) != 0) return lastError();
    return {};
}

bool FileSystem::makeFolders(const std::string& path) const {
    std::error_code ignored;
    std::filesystem::create_directories(path, ignored);
    return std::filesystem::is_directory(path, ignored);
}

void FileSystem::removeAll(const std::string& path) const {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// --- Moving ---

std::string FileSystem::freeName(const std::string& folder, const std::string& name,
                                 bool keepExtension) const {
    if (!exists(Path::appending(folder, name))) return name;
    for (long long counter = 2;; ++counter) {
        std::string candidate = Path::numbered(name, counter, keepExtension);
        if (!exists(Path::appending(folder, candidate))) return candidate;
    }
}

std::error_code FileSystem::moveNoReplace(const std::string& from, const std::string& to) const {
    const std::error_code error = renameNoReplace(from, to);
    if (error.value() == EXDEV) return moveAcrossFileSystems(from, to);
    return error;
}

FileSystem::MoveResult FileSystem::moveToFreeName(
    const std::string& from, const std::string& folder, const std::string& name, bool keepExtension,
    const std::function<std::error_code(const std::string& target)>& beforeMove) const {
    constexpr int attempts = 8;
    std::error_code error;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        std::string target = Path::appending(folder, freeName(folder, name, keepExtension));
        if (beforeMove) {
            if (auto refused = beforeMove(target)) return {{}, refused};
        }
        error = moveNoReplace(from, target);
        if (!error) return {std::move(target), {}};
        if (error != std::errc::file_exists) break;
    }
    return {{}, error};
}

// A rename may replace only what this function itself just created as a reservation.
std::error_code FileSystem::renameReserving(const std::string& from, const std::string& to) const {
    const std::optional<FileStatus> item = status(from);
    if (!item) return lastError();
    if (item->type == EntryType::folder) {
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

std::error_code FileSystem::writeAll(int descriptor, std::string_view bytes) const {
    while (!bytes.empty()) {
        const ssize_t put = ::write(descriptor, bytes.data(), bytes.size());
        if (put < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
    return {};
}

std::error_code FileSystem::renameNoReplace(const std::string& from, const std::string& to) const {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
    if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return renameReserving(from, to);
    return lastError();
}

std::error_code FileSystem::copyFile(const std::string& from, const std::string& to,
                                     const FileStatus& status) const {
    const FileDescriptor source(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!source.valid()) return lastError();
    // The file opened must be the one looked at, as it was then; the same holds once it is read.
    const auto unchanged = [&] {
        const std::optional<FileStatus> now = openStatus(source.get());
        return now && sameUnchanged(*now, status);
    };
    if (!unchanged() || writersOfOpen(source.get()) == Writers::present) return changedError();
    const FileDescriptor target(
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.permissions));
    if (!target.valid()) return lastError();
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return lastError();
        }
        if (got == 0) break;
        if (auto error = writeAll(target.get(),
                                  std::string_view(buffer.data(), static_cast<std::size_t>(got)))) {
            return error;
        }
    }
    copyUserAttributes(source.get(), target.get());
    if (!unchanged()) return changedError();
    if (::fchmod(target.get(), status.permissions) != 0) return lastError();
    // The source is removed once the copy is in place, so the copy must be on disk first.
    if (::fsync(target.get()) != 0) return lastError();
    const timespec times[2] = {timespecOf(status.accessed), timespecOf(status.modified)};
    ::futimens(target.get(), times);
    return {};
}

// Copies the item at `from` to `to` (which must not exist), folders with everything in them.
// Appends each source item to `copied` once its copy is complete, the items inside a folder
// before the folder.
std::error_code FileSystem::copyItem(const std::string& from, const std::string& to,
                                     std::vector<CopiedItem>& copied) const {
    const std::optional<FileStatus> item = status(from);
    if (!item) return lastError();
    switch (item->type) {
        case EntryType::file:
            if (auto error = copyFile(from, to, *item)) return error;
            copied.push_back({from, *item});
            return {};
        case EntryType::link: {
            std::string target(static_cast<std::size_t>(item->size) + 1, '\0');
            const ssize_t length = ::readlink(from.c_str(), target.data(), target.size());
            if (length < 0) return lastError();
            target.resize(static_cast<std::size_t>(length));
            if (::symlink(target.c_str(), to.c_str()) != 0) return lastError();
            setTimes(to, *item);
            copied.push_back({from, *item});
            return {};
        }
        case EntryType::folder:
            break;
        case EntryType::other:
            return std::make_error_code(std::errc::not_supported);
    }

    if (::mkdir(to.c_str(), 0700) != 0) return lastError();
    const std::optional<std::vector<DirectoryEntry>> entries = list(from);
    if (!entries) return lastError();
    for (const DirectoryEntry& entry : *entries) {
        if (auto error = copyItem(Path::appending(from, entry.name),
                                  Path::appending(to, entry.name), copied)) {
            return error;
        }
    }
    const FileDescriptor folder(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.valid()) {
        const FileDescriptor original(::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (original.valid()) copyUserAttributes(original.get(), folder.get());
        ::fsync(folder.get());
    }
    if (::chmod(to.c_str(), item->permissions) != 0) return lastError();
    setTimes(to, *item);
    copied.push_back({from, *item});
    return {};
}

std::error_code FileSystem::moveAcrossFileSystems(const std::string& from,
                                                  const std::string& to) const {
    if (exists(to)) return std::make_error_code(std::errc::file_exists);
    const std::string temporary =
        Path::appending(Path::parent(to), std::string(partialCopyPrefix) + makeUuid());
    std::vector<CopiedItem> copied;
    if (auto error = copyItem(from, temporary, copied)) {
        removeAll(temporary);
        return error;
    }
    // A file written to since its copy began, or still held open by its writer, stays, whole,
    // where it is: the copy is dropped before it takes the target's name, and again should
    // either be so after that. A writer that holds the file open and pauses changes nothing for
    // a while; removed then, the rest it writes would go into a file no folder holds.
    const bool singleFile = copied.back().status.type != EntryType::folder;
    // A link's own content cannot be written to; what it leads to is not moved.
    const auto heldForWriting = [this](const CopiedItem& copy) {
        return copy.status.type == EntryType::file && writersOf(copy.path) == Writers::present;
    };
    const auto changedOrHeld = [&] {
        return !unchangedSince(from, copied.back().status, *this) || heldForWriting(copied.back());
    };
    if (singleFile && changedOrHeld()) {
        removeAll(temporary);
        return changedError();
    }
    if (auto error = renameNoReplace(temporary, to)) {
        removeAll(temporary);
        return error;
    }
    if (!singleFile) {
        // Whatever reached the folder while it was being copied is not in the copy: it stays,
        // with the folders around it. The items inside a folder come before the folder.
        for (const CopiedItem& copy : copied) {
            if (copy.status.type == EntryType::folder) {
                ::rmdir(copy.path.c_str());  // fails, keeping it, when something is left inside
            } else if (unchangedSince(copy.path, copy.status, *this) && !heldForWriting(copy)) {
                ::unlink(copy.path.c_str());
            }
        }
        return {};
    }
    std::error_code error;
    if (changedOrHeld()) {
        error = changedError();
    } else if (::unlink(from.c_str()) != 0) {
        error = lastError();
    }
    if (error) ::unlink(to.c_str());  // the source stays where it was: undo the copy
    return error;
}

}  // namespace qv

#pragma once
// What tells one version of a file from another at the same path: the file it is (device and
// inode), its size and its modification time. A download renamed over its placeholder, or a
// file rewritten, gets another stamp; the same file reported twice keeps its stamp.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>

namespace qv {

struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;

    // The stamp of what is at `path` now (links followed); absent when nothing is there.
    static std::optional<FileStamp> of(const std::string& path) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) return std::nullopt;
        return FileStamp{status.st_dev, status.st_ino, status.st_size,
                         status.st_mtim.tv_sec * 1'000'000'000LL + status.st_mtim.tv_nsec};
    }
};

}  // namespace qv

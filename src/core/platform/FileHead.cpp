/*
 * Sizes a buffer from the open file's current length, then fills it with repeated reads until it
 * is full or the file ends.
 */
#include "platform/FileHead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/FileChecks.h"

namespace qv::FileHead {

std::optional<std::string> read(const std::string& path, std::size_t maxBytes) {
    const FileDescriptor file = FileChecks::openRegularFile(path);
    struct stat status {};
    if (!file.valid() || ::fstat(file.get(), &status) != 0) return std::nullopt;
    // No more room than the file holds now: a caller's generous limit must not allocate it all.
    const auto size = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
    std::string bytes(std::min(maxBytes, size), '\0');
    // With a limit of 4096 and a 100-byte file this becomes 100; an empty file skips the loop and
    // yields an empty string, not none.
    maxBytes = bytes.size();
    std::size_t filled = 0;
    while (filled < maxBytes) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, maxBytes - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        // The file shrank after `fstat`; the resize below drops the unfilled zero bytes.
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace qv::FileHead

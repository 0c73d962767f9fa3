#include "platform/FileHead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "support/FileDescriptor.h"

namespace qv::FileHead {

std::optional<std::string> read(const std::string& path, std::size_t maxBytes) {
    // A NUL ends the name the system sees: the path would name another file.
    if (path.find('\0') != std::string::npos) return std::nullopt;
    // O_NONBLOCK: opening a named pipe must not wait for a writer; the type check follows.
    FileDescriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (!file.valid()) return std::nullopt;
    struct stat status {};
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    // No more room than the file holds now: a caller's generous limit must not allocate it all.
    const auto size = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
    std::string bytes(std::min(maxBytes, size), '\0');
    maxBytes = bytes.size();
    std::size_t filled = 0;
    while (filled < maxBytes) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, maxBytes - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

bool isRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace qv::FileHead

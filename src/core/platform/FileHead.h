#pragma once
// Reads the first bytes of a regular file with ordinary reads. Never maps the file: a file that is
// truncated while mapped kills the reading process, and caught files are still being written by
// other programs. Named pipes, devices and sockets are refused before anything waits on them.
// Safe from any thread; nothing throws.

#include <cstddef>
#include <optional>
#include <string>

namespace qv::FileHead {

// Up to `maxBytes` bytes from the start of the regular file at `path` (following links); fewer
// when the file is shorter. None when the path is no regular file or cannot be opened or read.
std::optional<std::string> read(const std::string& path, std::size_t maxBytes);

}  // namespace qv::FileHead

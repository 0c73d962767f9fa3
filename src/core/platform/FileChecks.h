#pragma once
// The few file-system questions the places, capture and filing code ask about where a path
// leads, each answered afresh. Links are followed (platform/FileSystem.h looks at items
// themselves): a link to a regular file counts as one, on purpose.
// Safe from any thread; nothing throws: an error is a "no" or an absent answer.

#include <optional>
#include <string>

#include "support/FileDescriptor.h"

namespace qv::FileChecks {

// True when something exists at `path`.
bool exists(const std::string& path);

// True when a folder exists at `path`.
bool isDirectory(const std::string& path);

// True when a regular file exists at `path`: not a folder, named pipe, device or socket.
bool isRegularFile(const std::string& path);

// The regular file at `path` opened for reading (close-on-exec); invalid when it is no regular
// file or cannot be opened. A named pipe, device or socket is never opened, and nothing waits:
// the type is checked before opening, the open does not block, and the opened descriptor is
// checked again, so a name swapped in between is refused too.
FileDescriptor openRegularFile(const std::string& path);

// The absolute path with every link, "." and ".." resolved; absent when it does not exist.
std::optional<std::string> resolved(const std::string& path);

}  // namespace qv::FileChecks

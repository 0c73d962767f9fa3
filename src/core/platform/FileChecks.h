#pragma once
// The few file-system questions the places and filing code ask about where a path leads, each
// answered afresh. Links are followed (platform/FileSystem.h looks at items themselves).
// Safe from any thread; nothing throws: an error is a "no" or an absent answer.

#include <optional>
#include <string>

namespace qv::FileChecks {

// True when something exists at `path`.
bool exists(const std::string& path);

// True when a folder exists at `path`.
bool isDirectory(const std::string& path);

// True when a folder exists at `path` and this user may make items in it.
bool isWritableDirectory(const std::string& path);

// The absolute path with every link, "." and ".." resolved; absent when it does not exist.
std::optional<std::string> resolved(const std::string& path);

}  // namespace qv::FileChecks

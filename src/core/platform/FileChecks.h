#pragma once
// The few file-system questions the places and filing code ask, each answered afresh. Links are
// followed.
// Safe from any thread; nothing throws: an error is a "no" or an absent answer.

#include <optional>
#include <string>

namespace qv::FileChecks {

// True when something exists at `path`.
bool exists(const std::string& path);

// True when a folder exists at `path`.
bool isDirectory(const std::string& path);

// True when the folder at `path` can be opened for listing now.
bool canList(const std::string& path);

// The absolute path with every link, "." and ".." resolved; absent when it does not exist.
std::optional<std::string> resolved(const std::string& path);

}  // namespace qv::FileChecks

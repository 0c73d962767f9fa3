#pragma once
// Reading a file's extended attributes. Safe from any thread; nothing throws.

#include <optional>
#include <string>

namespace qv::ExtendedAttributes {

// The attribute browsers and download tools (Chromium, wget --xattr, curl --xattr) write with
// the address a download came from.
inline constexpr const char* originUrl = "user.xdg.origin.url";

// The value of attribute `name` of the file at `path` (links followed); none when it is missing,
// empty, larger than 64 KiB or cannot be read.
std::optional<std::string> read(const std::string& path, const char* name);

}  // namespace qv::ExtendedAttributes

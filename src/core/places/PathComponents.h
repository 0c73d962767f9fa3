#pragma once
// Splitting a path into its non-empty components, as the folder-search rules read paths.
// Pure; safe from any thread.

#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The pieces of `path` between "/" separators, empty pieces dropped ("/a//b/" -> a, b).
std::vector<std::string> pathComponents(std::string_view path);

// True when `components` begins with every element of `prefix` (an empty prefix always does).
bool startsWithComponents(const std::vector<std::string>& components,
                          const std::vector<std::string>& prefix);

}  // namespace qv

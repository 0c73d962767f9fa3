#pragma once
// The names in a folder, for tests that check what a folder holds afterwards.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace qv::TestSupport {

// The names of the folder's entries, sorted; empty when it cannot be listed.
inline std::vector<std::string> entryNames(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace qv::TestSupport

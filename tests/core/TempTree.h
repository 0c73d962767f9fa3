#pragma once
// A private temporary folder for tests that work on real files, removed with everything in it
// when the object goes away, and a few one-line file helpers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace qv::TestSupport {

class TempTree {
public:
    TempTree() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-test-XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (made == nullptr) throw std::runtime_error("mkdtemp failed");
        // Resolve links (a linked /tmp) so paths reported by the system compare equal.
        root_ = std::filesystem::canonical(made).string();
    }
    ~TempTree() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::string& root() const { return root_; }
    // `relative` below the root.
    std::string path(std::string_view relative) const {
        return root_ + "/" + std::string(relative);
    }
    // Creates the folder (and its parents) below the root; returns its path.
    std::string folder(std::string_view relative) const {
        const std::string made = path(relative);
        std::filesystem::create_directories(made);
        return made;
    }
    // Writes `content` to the file at the absolute `path`, replacing what is there.
    static void writeFile(const std::string& path, std::string_view content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    // Writes `content` to the file below the root, creating parents; returns its path.
    std::string file(std::string_view relative, std::string_view content = "x") const {
        const std::string made = path(relative);
        std::filesystem::create_directories(std::filesystem::path(made).parent_path());
        std::ofstream(made, std::ios::binary) << content;
        return made;
    }

private:
    std::string root_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The names of the items in `folder`, sorted.
inline std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

}  // namespace qv::TestSupport

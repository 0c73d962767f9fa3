#pragma once
// A private temporary folder for the files a benchmark generates, removed with everything in it
// when the object goes away. Aborts the benchmark when the folder cannot be made.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace qv::BenchSupport {

class BenchFolder {
public:
    // A new folder in the temporary folder, named `prefix` and six random characters.
    explicit BenchFolder(std::string_view prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace qv::BenchSupport

#pragma once
// Tiny word-vector models written to a private temporary folder, for tests of the embedder and
// the rankers; and the location of the real model when the setup step has produced it.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "WordVectorWriter.h"
#include "text/WordVectors.h"

namespace qv::TestSupport {

struct FixtureWord {
    std::string word;
    std::vector<float> vector;
};

class WordVectorFixture final {
public:
    // Writes the words (rank order) and an optional common component into a new file.
    WordVectorFixture(const std::vector<FixtureWord>& words, const std::vector<float>& common) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qv-vectors-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data());
        file_ = folder_ / "word-vectors.bin";
        std::vector<std::string> names;
        std::vector<float> table;
        for (const auto& entry : words) {
            names.push_back(entry.word);
            table.insert(table.end(), entry.vector.begin(), entry.vector.end());
        }
        const std::size_t dimension = words.empty() ? common.size() : words.front().vector.size();
        WordVectorWriter::write(file_, dimension, names, table, common);
    }
    WordVectorFixture(const WordVectorFixture&) = delete;
    WordVectorFixture& operator=(const WordVectorFixture&) = delete;
    ~WordVectorFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }

    const std::filesystem::path& file() const { return file_; }
    const std::filesystem::path& folder() const { return folder_; }
    std::shared_ptr<const WordVectors> open() const { return WordVectors::open(file_); }

private:
    std::filesystem::path folder_;
    std::filesystem::path file_;
};

// The converted real model: where QUORVANTEL_WORD_VECTORS points, else the setup step's cache.
inline std::optional<std::filesystem::path> realWordVectors() {
    if (const char* named = std::getenv("QUORVANTEL_WORD_VECTORS"); named && *named) {
        if (std::filesystem::exists(named)) return std::filesystem::path(named);
        return std::nullopt;
    }
    std::filesystem::path cache;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg) {
        cache = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        cache = std::filesystem::path(home) / ".cache";
    } else {
        return std::nullopt;
    }
    const auto file = cache / "quorvantel" / "word-vectors.bin";
    if (std::filesystem::exists(file)) return file;
    return std::nullopt;
}

}  // namespace qv::TestSupport

#pragma once
// Writes the compact word-vector file that `qv::WordVectors` maps (layout in WordVectors.h), and
// computes the sentence model's common component. Used by the converter and by tests that build
// small fixture models.

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace qv::WordVectorWriter {

// Writes `words` (rank order, most frequent first) with their vectors (`words.size()` rows of
// `dimension` floats) and `common` (empty, or `dimension` floats) to `file`. The file appears
// whole or not at all (FileSystem::writeAtomically). A word given twice keeps its first rank.
// Throws std::runtime_error on bad input or a write failure.
void write(const std::filesystem::path& file, std::size_t dimension,
           const std::vector<std::string>& words, std::span<const float> vectors,
           std::span<const float> common);

// The first principal direction (unit length, uncentred) of the first `rows` vectors, each
// weighted as a word of frequency rank r appears in the sentence model: by p(r) times its
// smoothing weight a / (a + p(r)), with p from a Zipf law over `vocabularySize` ranks. Its sign
// is chosen so that it points with the weighted mean. Empty when rows is 0.
std::vector<float> commonComponent(std::size_t dimension, std::span<const float> vectors,
                                   std::size_t rows, std::size_t vocabularySize);

}  // namespace qv::WordVectorWriter

#pragma once
// A word-vector model memory-mapped from the compact file the word-vector converter writes:
// a vocabulary in frequency order (rank 0 is the most frequent word), one vector of 32-bit floats
// per word, and optionally the common component of the sentence model (a unit vector).
//
// File layout (little-endian):
//   header   "QVWORDV1", u32 dimension, u32 wordCount, u32 slotCount (a power of two),
//            u32 flags (bit 0: common component present), u64 textBytes
//   f32      common[dimension]                 (zeros when absent)
//   f32      vectors[wordCount][dimension]     (in rank order)
//   u32      textOffsets[wordCount + 1]        (word r is text[offsets[r], offsets[r+1]))
//   u32      slots[slotCount]                  (open addressing on fnv1a64(word); rank + 1,
//                                               0 for an empty slot)
//   u8       text[textBytes]                   (the words, UTF-8, no separators)
//
// Immutable once opened; safe to read from any thread. The mapping lives as long as the object.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace qv {

class WordVectors final {
public:
    // The model in `file`; nullptr when the file is missing, unreadable or not a well-formed
    // model (never throws).
    static std::shared_ptr<const WordVectors> open(const std::filesystem::path& file);

    WordVectors(const WordVectors&) = delete;
    WordVectors& operator=(const WordVectors&) = delete;
    ~WordVectors();

    std::size_t dimension() const { return dimension_; }
    std::size_t size() const { return wordCount_; }

    // The rank of exactly this word (no case or other change); none when it is not in the model.
    std::optional<std::size_t> rank(std::string_view word) const;

    // The word at `rank` (< size()).
    std::string_view word(std::size_t rank) const;

    // The vector of the word at `rank` (< size()); `dimension()` floats.
    std::span<const float> vector(std::size_t rank) const;

    // The common component the sentence model removes; empty when the file holds none.
    std::span<const float> commonComponent() const;

    // The hash the file's slot table is built with (FNV-1a, 64 bits); the converter uses it too.
    static std::uint64_t hash(std::string_view word);

    static constexpr std::string_view magic = "QVWORDV1";
    static constexpr std::size_t headerBytes = 32;

private:
    WordVectors(const void* mapping, std::size_t bytes);

    const std::byte* base_ = nullptr;
    std::size_t bytes_ = 0;
    std::size_t dimension_ = 0;
    std::size_t wordCount_ = 0;
    std::size_t slotCount_ = 0;
    bool hasCommon_ = false;
    const float* common_ = nullptr;
    const float* vectors_ = nullptr;
    const std::uint32_t* offsets_ = nullptr;
    const std::uint32_t* slots_ = nullptr;
    const char* text_ = nullptr;
};

}  // namespace qv

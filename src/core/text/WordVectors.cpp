/*
 * Opens a word-vector file as a read-only mapping, checks its structure once and then answers
 * every query with views straight into the mapped bytes. `open` makes the mapping and hands it to
 * the private constructor, which owns it from then on and signals a malformed file by leaving
 * `base_` null. Lookups go from a word to its rank through the slot table, and from the rank to
 * its text or vector by plain arithmetic.
 */
#include "text/WordVectors.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cstring>

#include "support/FileDescriptor.h"

namespace qv {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the word-vector file is little-endian and mapped as is");

// Copies the bytes, so the value needs no particular alignment; the caller makes sure that they
// lie within the mapping.
template <typename T>
T readAt(const std::byte* base, std::size_t offset) {
    T value;
    std::memcpy(&value, base + offset, sizeof(T));
    return value;
}

}  // namespace

std::uint64_t WordVectors::hash(std::string_view word) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : word) {
        // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and
        // non-ASCII words would hash differently from one platform to another.
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::shared_ptr<const WordVectors> WordVectors::open(const std::filesystem::path& file) {
    const FileDescriptor descriptor{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (!descriptor.valid()) return nullptr;
    struct stat info {};
    if (::fstat(descriptor.get(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    const auto bytes = static_cast<std::size_t>(info.st_size);
    // The constructor reads the whole header without checking the size again.
    if (bytes < headerBytes) return nullptr;
    void* mapping = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, descriptor.get(), 0);
    if (mapping == MAP_FAILED) return nullptr;
    // The constructor is private, so `std::make_shared` could not call it.
    std::shared_ptr<WordVectors> model(new WordVectors(mapping, bytes));
    if (model->base_ == nullptr) return nullptr;  // not well formed; the destructor unmaps
    return model;
}

WordVectors::WordVectors(const void* mapping, std::size_t bytes)
    : base_(static_cast<const std::byte*>(mapping)), bytes_(bytes) {
    // Clearing `base_` also keeps the destructor from unmapping a second time.
    const auto reject = [this] {
        ::munmap(const_cast<std::byte*>(base_), bytes_);
        base_ = nullptr;
    };
    if (std::memcmp(base_, magic.data(), magic.size()) != 0) {
        reject();
        return;
    }
    const auto dimension = readAt<std::uint32_t>(base_, 8);
    const auto words = readAt<std::uint32_t>(base_, 12);
    const auto slots = readAt<std::uint32_t>(base_, 16);
    const auto flags = readAt<std::uint32_t>(base_, 20);
    const auto textBytes = readAt<std::uint64_t>(base_, 24);
    // A power of two shares no bit with the number below it: 8 & 7 is 0, but 6 & 5 is 4. `rank`
    // relies on this for its mask.
    if (dimension == 0 || dimension > 4096 || slots == 0 || (slots & (slots - 1)) != 0 ||
        slots <= words || textBytes > (std::uint64_t{1} << 32)) {
        reject();
        return;
    }
    const std::size_t commonAt = headerBytes;
    const std::size_t vectorsAt = commonAt + std::size_t{dimension} * sizeof(float);
    const std::size_t offsetsAt = vectorsAt + std::size_t{words} * dimension * sizeof(float);
    const std::size_t slotsAt = offsetsAt + (std::size_t{words} + 1) * sizeof(std::uint32_t);
    const std::size_t textAt = slotsAt + std::size_t{slots} * sizeof(std::uint32_t);
    // With dimension 2, one word and two slots, the sections start at 32, 40, 48, 56 and 64, so
    // three text bytes need a file of exactly 67.
    if (textAt + textBytes != bytes_) {
        reject();
        return;
    }

    dimension_ = dimension;
    wordCount_ = words;
    slotCount_ = slots;
    hasCommon_ = (flags & 1u) != 0;
    common_ = reinterpret_cast<const float*>(base_ + commonAt);
    vectors_ = reinterpret_cast<const float*>(base_ + vectorsAt);
    offsets_ = reinterpret_cast<const std::uint32_t*>(base_ + offsetsAt);
    slots_ = reinterpret_cast<const std::uint32_t*>(base_ + slotsAt);
    text_ = reinterpret_cast<const char*>(base_ + textAt);

    // Offsets must rise within the text, so that no word read can leave the mapping.
    if (offsets_[0] != 0 || offsets_[wordCount_] != textBytes) {
        reject();
        return;
    }
    for (std::size_t r = 0; r < wordCount_; ++r) {
        if (offsets_[r] > offsets_[r + 1]) {
            reject();
            return;
        }
    }
}

WordVectors::~WordVectors() {
    if (base_ != nullptr) ::munmap(const_cast<std::byte*>(base_), bytes_);
}

std::optional<std::size_t> WordVectors::rank(std::string_view word) const {
    const std::size_t mask = slotCount_ - 1;
    // Probing wraps round: with 8 slots, slot 7 is followed by slot 0. The probe count ends the
    // search even in a table without an empty slot.
    for (std::size_t slot = hash(word) & mask, probes = 0; probes < slotCount_;
         slot = (slot + 1) & mask, ++probes) {
        const std::uint32_t entry = slots_[slot];
        if (entry == 0 || entry > wordCount_) return std::nullopt;
        // Different words can share a slot, so the text itself decides.
        if (this->word(entry - 1) == word) return entry - 1;
    }
    return std::nullopt;
}

std::string_view WordVectors::word(std::size_t rank) const {
    return {text_ + offsets_[rank], offsets_[rank + 1] - offsets_[rank]};
}

// Neither `vector` nor `word` checks the rank, and the views they return do not keep the model
// alive.
std::span<const float> WordVectors::vector(std::size_t rank) const {
    return {vectors_ + rank * dimension_, dimension_};
}

std::span<const float> WordVectors::commonComponent() const {
    if (!hasCommon_) return {};
    return {common_, dimension_};
}

}  // namespace qv

/*
 * Holds two independent steps of building a word-vector file. commonComponent() finds the dominant
 * direction of the frequency-weighted vectors by power iteration on their second-moment matrix.
 * write() builds a hash index over the vocabulary and passes the header, numbers, index and text
 * as raw bytes to a single atomic write. An empty result of the first is valid input to the
 * second, which stores zeros in its place and clears a header flag.
 */
#include "WordVectorWriter.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <unordered_set>

#include "platform/FileSystem.h"
#include "text/WordVectors.h"

namespace qv::WordVectorWriter {
namespace {

static_assert(std::endian::native == std::endian::little, "the file is written as in memory");

// The bytes of the values as they lie in memory.
template <typename T, std::size_t N>
std::string_view bytesOf(std::span<const T, N> values) {
    // The view only borrows the bytes, so the values must stay alive until they are written.
    return {reinterpret_cast<const char*>(values.data()), values.size_bytes()};
}

}  // namespace

void write(const std::filesystem::path& file, std::size_t dimension,
           const std::vector<std::string>& words, std::span<const float> vectors,
           std::span<const float> common) {
    // Fewer than 2^30 words keeps 2 * size + 1 below 2^31, so doubling `slotCount` stops at 2^31
    // at most and cannot overflow its 32 bits.
    if (dimension == 0 || vectors.size() != words.size() * dimension ||
        (!common.empty() && common.size() != dimension) || words.size() >= (1u << 30)) {
        throw std::runtime_error("word vectors: inconsistent sizes");
    }
    // A power of two lets a mask replace the modulo, and more than twice as many slots as words
    // means that probing meets an empty one. Three words need at least 7, so they get 8.
    std::uint32_t slotCount = 1;
    while (slotCount < 2 * words.size() + 1) slotCount <<= 1;
    std::vector<std::uint32_t> slots(slotCount, 0);
    // One entry more than there are words: word r spans offsets[r] to offsets[r + 1]. "cat" and
    // "a" give 0, 3, 4.
    std::vector<std::uint32_t> offsets{0};
    std::string text;
    std::unordered_set<std::string_view> seen;
    for (std::size_t rank = 0; rank < words.size(); ++rank) {
        const std::string& word = words[rank];
        text += word;
        if (text.size() > UINT32_MAX)
            throw std::runtime_error("word vectors: vocabulary too large");
        offsets.push_back(static_cast<std::uint32_t>(text.size()));
        // A repeated word keeps its text and offset, so that later ranks still match their vector
        // rows, but gets no slot; lookups therefore reach the first one.
        if (!seen.insert(word).second) continue;
        std::size_t slot = WordVectors::hash(word) & (slotCount - 1);
        while (slots[slot] != 0) slot = (slot + 1) & (slotCount - 1);
        // Stored as rank + 1 because 0 marks an empty slot.
        slots[slot] = static_cast<std::uint32_t>(rank + 1);
    }

    const auto header = std::to_array<std::uint32_t>(
        {static_cast<std::uint32_t>(dimension), static_cast<std::uint32_t>(words.size()), slotCount,
         static_cast<std::uint32_t>(common.empty() ? 0 : 1)});
    // A named variable, since `parts` points at its bytes until the write is done.
    const std::uint64_t textSize = text.size();
    const std::vector<float> zeros(dimension, 0.0f);
    const std::array<std::string_view, 8> parts{
        WordVectors::magic,
        bytesOf(std::span(header)),
        bytesOf(std::span(&textSize, 1)),
        bytesOf(common.empty() ? std::span<const float>(zeros) : common),
        bytesOf(vectors),
        bytesOf(std::span<const std::uint32_t>(offsets)),
        bytesOf(std::span<const std::uint32_t>(slots)),
        text};
    if (const std::error_code error = FileSystem::local()->writeAtomically(file.string(), parts)) {
        throw std::runtime_error("word vectors: cannot write " + file.string() + ": " +
                                 error.message());
    }
}

std::vector<float> commonComponent(std::size_t dimension, std::span<const float> vectors,
                                   std::size_t rows, std::size_t vocabularySize) {
    if (rows == 0 || dimension == 0) return {};
    double harmonic = 0.0;
    // Summed from the smallest term up, which loses less to rounding.
    for (std::size_t k = vocabularySize; k >= 1; --k) harmonic += 1.0 / static_cast<double>(k);
    constexpr double smoothing = 1e-3;

    // Weighted second moment M = sum c_r v_r v_r^T, and the weighted mean for the sign.
    std::vector<double> moment(dimension * dimension, 0.0);
    std::vector<double> mean(dimension, 0.0);
    for (std::size_t r = 0; r < rows; ++r) {
        // Row 0 has rank 1. With two words `harmonic` is 1.5, so p is 2/3 and 1/3. The weight c
        // levels off near 0.001 for large p, which keeps very frequent words from dominating; p =
        // 0.001 gives 0.0005.
        const double p = 1.0 / (static_cast<double>(r + 1) * harmonic);
        const double c = p * smoothing / (smoothing + p);
        const float* v = vectors.data() + r * dimension;
        for (std::size_t i = 0; i < dimension; ++i) {
            const double vi = static_cast<double>(v[i]);
            mean[i] += c * vi;
            for (std::size_t j = 0; j < dimension; ++j) {
                moment[i * dimension + j] += c * vi * static_cast<double>(v[j]);
            }
        }
    }

    // Power iteration from the mean direction.
    std::vector<double> u = mean;
    std::vector<double> next(dimension);
    // Runs a fixed number of rounds with no convergence test. Scaling u to unit length each round
    // keeps the repeated products from overflowing or fading to zero.
    for (int iteration = 0; iteration < 500; ++iteration) {
        double norm = 0.0;
        for (double x : u) norm += x * x;
        norm = std::sqrt(norm);
        // A zero vector has no direction to follow, for instance when all the vectors are zero;
        // the negated test also stops on NaN.
        if (!(norm > 0.0)) return {};
        for (double& x : u) x /= norm;
        for (std::size_t i = 0; i < dimension; ++i) {
            double sum = 0.0;
            for (std::size_t j = 0; j < dimension; ++j) sum += moment[i * dimension + j] * u[j];
            next[i] = sum;
        }
        u.swap(next);
    }
    double norm = 0.0;
    double alongMean = 0.0;
    for (std::size_t i = 0; i < dimension; ++i) {
        norm += u[i] * u[i];
        alongMean += u[i] * mean[i];
    }
    // The last product was not scaled, so the length is taken once more. A negative divisor would
    // also flip the sign, so one division does both: u = (3, 4) pointing with the mean gives (0.6,
    // 0.8).
    norm = std::sqrt(norm) * (alongMean < 0.0 ? -1.0 : 1.0);
    std::vector<float> out(dimension);
    for (std::size_t i = 0; i < dimension; ++i) out[i] = static_cast<float>(u[i] / norm);
    return out;
}

}  // namespace qv::WordVectorWriter

#include "WordVectorWriter.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <unordered_set>

#include "text/WordVectors.h"

namespace qv::WordVectorWriter {
namespace {

static_assert(std::endian::native == std::endian::little, "the file is written as in memory");

template <typename T>
void put(std::ofstream& out, const T& value) {
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

template <typename T>
void putAll(std::ofstream& out, std::span<const T> values) {
    out.write(reinterpret_cast<const char*>(values.data()),
              static_cast<std::streamsize>(values.size_bytes()));
}

}  // namespace

void write(const std::filesystem::path& file, std::size_t dimension,
           const std::vector<std::string>& words, std::span<const float> vectors,
           std::span<const float> common) {
    if (dimension == 0 || vectors.size() != words.size() * dimension ||
        (!common.empty() && common.size() != dimension) || words.size() >= (1u << 30)) {
        throw std::runtime_error("word vectors: inconsistent sizes");
    }
    std::uint32_t slotCount = 1;
    while (slotCount < 2 * words.size() + 1) slotCount <<= 1;
    std::vector<std::uint32_t> slots(slotCount, 0);
    std::vector<std::uint32_t> offsets{0};
    std::string text;
    std::unordered_set<std::string_view> seen;
    for (std::size_t rank = 0; rank < words.size(); ++rank) {
        const std::string& word = words[rank];
        text += word;
        if (text.size() > UINT32_MAX)
            throw std::runtime_error("word vectors: vocabulary too large");
        offsets.push_back(static_cast<std::uint32_t>(text.size()));
        if (!seen.insert(word).second) continue;
        std::size_t slot = WordVectors::hash(word) & (slotCount - 1);
        while (slots[slot] != 0) slot = (slot + 1) & (slotCount - 1);
        slots[slot] = static_cast<std::uint32_t>(rank + 1);
    }

    auto partial = file;
    partial += ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) throw std::runtime_error("word vectors: cannot create " + partial.string());
        out.write(WordVectors::magic.data(),
                  static_cast<std::streamsize>(WordVectors::magic.size()));
        put(out, static_cast<std::uint32_t>(dimension));
        put(out, static_cast<std::uint32_t>(words.size()));
        put(out, slotCount);
        put(out, static_cast<std::uint32_t>(common.empty() ? 0 : 1));
        put(out, static_cast<std::uint64_t>(text.size()));
        const std::vector<float> zeros(dimension, 0.0f);
        putAll(out, common.empty() ? std::span<const float>(zeros) : common);
        putAll(out, vectors);
        putAll(out, std::span<const std::uint32_t>(offsets));
        putAll(out, std::span<const std::uint32_t>(slots));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(partial);
            throw std::runtime_error("word vectors: cannot write " + partial.string());
        }
    }
    std::filesystem::rename(partial, file);
}

std::vector<float> commonComponent(std::size_t dimension, std::span<const float> vectors,
                                   std::size_t rows, std::size_t vocabularySize) {
    if (rows == 0 || dimension == 0) return {};
    double harmonic = 0.0;
    for (std::size_t k = vocabularySize; k >= 1; --k) harmonic += 1.0 / static_cast<double>(k);
    constexpr double smoothing = 1e-3;

    // Weighted second moment M = sum c_r v_r v_r^T, and the weighted mean for the sign.
    std::vector<double> moment(dimension * dimension, 0.0);
    std::vector<double> mean(dimension, 0.0);
    for (std::size_t r = 0; r < rows; ++r) {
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
    for (int iteration = 0; iteration < 500; ++iteration) {
        double norm = 0.0;
        for (double x : u) norm += x * x;
        norm = std::sqrt(norm);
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
    norm = std::sqrt(norm) * (alongMean < 0.0 ? -1.0 : 1.0);
    std::vector<float> out(dimension);
    for (std::size_t i = 0; i < dimension; ++i) out[i] = static_cast<float>(u[i] / norm);
    return out;
}

}  // namespace qv::WordVectorWriter

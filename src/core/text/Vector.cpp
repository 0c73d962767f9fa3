#include "text/Vector.h"

#include <cmath>
#include <cstddef>

namespace qv::Vector {

double cosine(std::span<const float> a, std::span<const float> b) {
    if (a.empty() || a.size() != b.size()) return 0.0;
    // Four running sums of each kind, so that no addition waits on the one before it: ranking
    // compares the file with every indexed folder, and one chain of additions would bound it.
    constexpr std::size_t lanes = 4;
    double dot[lanes] = {};
    double normA[lanes] = {};
    double normB[lanes] = {};
    std::size_t i = 0;
    for (; i + lanes <= a.size(); i += lanes) {
        for (std::size_t lane = 0; lane < lanes; ++lane) {
            const double x = a[i + lane];
            const double y = b[i + lane];
            dot[lane] += x * y;
            normA[lane] += x * x;
            normB[lane] += y * y;
        }
    }
    for (std::size_t lane = 0; i < a.size(); ++i, ++lane) {
        const double x = a[i];
        const double y = b[i];
        dot[lane] += x * y;
        normA[lane] += x * x;
        normB[lane] += y * y;
    }
    const double dotSum = (dot[0] + dot[1]) + (dot[2] + dot[3]);
    const double normASum = (normA[0] + normA[1]) + (normA[2] + normA[3]);
    const double normBSum = (normB[0] + normB[1]) + (normB[2] + normB[3]);
    if (!(normASum > 0.0) || !(normBSum > 0.0)) return 0.0;
    return dotSum / (std::sqrt(normASum) * std::sqrt(normBSum));
}

}  // namespace qv::Vector

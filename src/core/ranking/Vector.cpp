/*
 * Computes the cosine of two vectors in double precision, giving 0 where it has no meaning: empty
 * vectors, different lengths or a zero norm.
 */
#include "ranking/Vector.h"

#include <cmath>

namespace qv::Vector {

double cosine(std::span<const float> a, std::span<const float> b) {
    if (a.empty() || a.size() != b.size()) return 0.0;
    double dot = 0.0;
    double normA = 0.0;
    double normB = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double x = a[i];
        const double y = b[i];
        dot += x * y;
        normA += x * x;
        normB += y * y;
    }
    // The negated form also catches a NaN norm, for which `normA <= 0.0` would be false.
    if (!(normA > 0.0) || !(normB > 0.0)) return 0.0;
    return dot / (std::sqrt(normA) * std::sqrt(normB));
}

}  // namespace qv::Vector

#pragma once
// The one comparison of two embedding vectors. A vector is a list of 32-bit floats whose length
// is the dimension of the model that made it; an empty vector counts as none.
// Pure functions, safe from any thread; nothing fails.

#include <span>

namespace qv::Vector {

// The cosine similarity of a and b, accumulated in 64-bit floats. 0 when a is empty, when the
// lengths differ, or when either has a zero norm. Not clamped: the result lies in [-1, 1].
// One pass, no allocation.
double cosine(std::span<const float> a, std::span<const float> b);

}  // namespace qv::Vector

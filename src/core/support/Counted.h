#pragma once
// A number of things in words, the one way every count text of the system says it: "1 document",
// "3 documents", "0 documents". English: the singular for exactly one, the plural for every
// other count (zero too). Callers give both forms, so irregular plurals ("1 was", "2 were") are
// said the same way.
//
// Pure; safe from any thread. Nothing here throws.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::Counted {

// `singular` when `count` is 1, else `plural`.
std::string_view form(std::int64_t count, std::string_view singular, std::string_view plural);

// The count in digits, a space and its form: "1 file", "12 files".
std::string phrase(std::int64_t count, std::string_view singular, std::string_view plural);

}  // namespace qv::Counted

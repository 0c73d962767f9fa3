#pragma once
// Walking UTF-8 text one Unicode scalar value at a time with ICU's decoder. Pure; safe from any
// thread.

#include <unicode/umachine.h>
#include <unicode/utf8.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qv::Text {

// One decoded scalar and the bytes [begin, end) it came from. `value` is negative for an
// invalid or cut-off sequence, which then covers its longest ill-formed prefix.
struct CodePoint {
    UChar32 value = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// The scalar that starts at byte `offset` of `text`; `offset` must be less than its size.
inline CodePoint codePointAt(std::string_view text, std::size_t offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto at = static_cast<std::int32_t>(offset);
    UChar32 value = 0;
    U8_NEXT(bytes, at, static_cast<std::int32_t>(text.size()), value);
    return {value, offset, static_cast<std::size_t>(at)};
}

}  // namespace qv::Text

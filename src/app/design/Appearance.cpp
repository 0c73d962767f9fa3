/*
 * Converts an appearance to its stored text and back; reading searches with the same switch that
 * writes, so the two directions agree.
 */
#include "design/Appearance.h"

namespace qv {

std::string_view rawValue(Appearance appearance) {
    switch (appearance) {
        case Appearance::dusk: return "dusk";
        case Appearance::light: return "light";
        case Appearance::dark: return "dark";
    }
    // Reached only by a value cast from outside the enumerators.
    return "dusk";
}

template <>
std::optional<Appearance> fromRawValue<Appearance>(std::string_view text) {
    for (const Appearance candidate : allAppearances) {
        if (rawValue(candidate) == text) return candidate;
    }
    return std::nullopt;
}

}  // namespace qv

#include "design/Appearance.h"

namespace qv::appearance {

std::string_view rawValue(Appearance appearance) {
    switch (appearance) {
        case Appearance::dusk: return "dusk";
        case Appearance::light: return "light";
        case Appearance::dark: return "dark";
    }
    return "dusk";
}

std::optional<Appearance> fromRawValue(std::string_view text) {
    for (const Appearance candidate : allCases) {
        if (rawValue(candidate) == text) return candidate;
    }
    return std::nullopt;
}

}  // namespace qv::appearance

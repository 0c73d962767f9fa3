/*
 * Maps each choice to its stored text and finds a choice by comparing those texts, so one left out
 * of allAppearanceChoices could be written but not read back.
 */
#include "design/AppearanceChoice.h"

namespace qv {

std::string_view rawValue(AppearanceChoice appearance) {
    switch (appearance) {
        case AppearanceChoice::dusk: return "dusk";
        case AppearanceChoice::light: return "light";
        case AppearanceChoice::dark: return "dark";
    }
    return "dusk";
}

template <>
std::optional<AppearanceChoice> fromRawValue<AppearanceChoice>(std::string_view text) {
    for (const AppearanceChoice candidate : allAppearanceChoices) {
        if (rawValue(candidate) == text) return candidate;
    }
    return std::nullopt;
}

}  // namespace qv

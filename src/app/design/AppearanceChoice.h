#pragma once
// The user's stored choice of look. Stored and compared by its raw value, which equals the case
// name; every other text (a capital letter, an empty string) names no appearance. Raw values
// follow the model's enumerations (model/RawValue.h).

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "model/RawValue.h"

namespace qv {

enum class AppearanceChoice : std::uint8_t { dusk, light, dark };

// Every choice in the order the settings screen offers them.
inline constexpr std::array<AppearanceChoice, 3> allAppearanceChoices{
    AppearanceChoice::dusk, AppearanceChoice::light, AppearanceChoice::dark};

// "dusk", "light" or "dark".
std::string_view rawValue(AppearanceChoice appearance);

template <>
std::optional<AppearanceChoice> fromRawValue<AppearanceChoice>(std::string_view text);

}  // namespace qv

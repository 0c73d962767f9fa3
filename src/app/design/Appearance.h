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

enum class Appearance : std::uint8_t { dusk, light, dark };

// Every choice in the order the settings screen offers them.
inline constexpr std::array<Appearance, 3> allAppearances{Appearance::dusk, Appearance::light,
                                                          Appearance::dark};

// "dusk", "light" or "dark".
std::string_view rawValue(Appearance appearance);

template <>
std::optional<Appearance> fromRawValue<Appearance>(std::string_view text);

}  // namespace qv

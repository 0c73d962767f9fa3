#pragma once
// The user's stored choice of look. Stored and compared by its raw value, which equals the case
// name; every other text (a capital letter, an empty string) names no appearance.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

enum class Appearance : std::uint8_t { dusk, light, dark };

namespace appearance {

// Every choice in the order the settings screen offers them.
inline constexpr std::array<Appearance, 3> allCases{Appearance::dusk, Appearance::light,
                                                    Appearance::dark};

// "dusk", "light" or "dark".
std::string_view rawValue(Appearance appearance);
// The case whose raw value is exactly `text`; absent for any other text.
std::optional<Appearance> fromRawValue(std::string_view text);

}  // namespace appearance
}  // namespace qv

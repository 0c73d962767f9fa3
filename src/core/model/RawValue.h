#pragma once
// Raw values of the model's enumerations: the text each case is stored and coded by, its case
// name. Each enumeration's header declares, beside the type, `rawValue` for its cases and the
// specialisation of `fromRawValue` for its text.

#include <optional>
#include <string_view>

namespace qv {

// The case of `Enum` whose raw value is exactly `text` (letter case counts); absent for any other
// text.
template <typename Enum>
std::optional<Enum> fromRawValue(std::string_view text);

}  // namespace qv

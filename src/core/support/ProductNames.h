#pragma once
// The product's two names. People know the application as "Wendix": every text it shows them and
// the keyring item they may look up carry that name. What it keeps on disk (its data and settings
// folders, its temporary items) carries "Quorvantel", the project's own name, which stays when the
// product is renamed, so stored data is always found where it was written.

#include <string_view>

namespace qv::ProductNames {

inline constexpr std::string_view shown = "Wendix";
inline constexpr std::string_view onDisk = "Quorvantel";

}  // namespace qv::ProductNames

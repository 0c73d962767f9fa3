#pragma once
// The provider or kind of a place. Stored and coded by its raw value (the case name).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/RawValue.h"

namespace qv {

enum class CloudProviderKind : std::uint8_t {
    googleDrive,
    dropbox,
    oneDrive,
    iCloud,
    box,
    local,
    other
};

// Every case in declaration order.
inline constexpr std::array<CloudProviderKind, 7> allCloudProviderKinds{
    CloudProviderKind::googleDrive, CloudProviderKind::dropbox, CloudProviderKind::oneDrive,
    CloudProviderKind::iCloud,      CloudProviderKind::box,     CloudProviderKind::local,
    CloudProviderKind::other};

// The case name ("googleDrive").
std::string_view rawValue(CloudProviderKind kind);
template <>
std::optional<CloudProviderKind> fromRawValue<CloudProviderKind>(std::string_view text);
// The name shown to the user ("Google Drive").
std::string_view displayName(CloudProviderKind kind);
// The symbol name drawn for the kind ("cloud").
std::string_view symbol(CloudProviderKind kind);

}  // namespace qv

/*
 * Keeps the texts of each provider kind in one table, which the lookups by kind index directly and
 * the lookup by raw value searches.
 */
#include "model/CloudProviderKind.h"

namespace qv {
namespace {

struct Row {
    std::string_view raw;
    std::string_view displayName;
    std::string_view symbol;
};

// Rows must stand in the order of the enumeration, since a kind's number is its index here; a new
// kind needs its row at the same position.
constexpr std::array<Row, 7> rows{{
    {"googleDrive", "Google Drive", "cloud"},
    {"dropbox", "Dropbox", "shippingbox"},
    {"oneDrive", "OneDrive", "cloud.fill"},
    {"iCloud", "iCloud Drive", "icloud"},
    {"box", "Box", "archivebox"},
    {"local", "Local Folder", "folder"},
    {"other", "Cloud Folder", "folder"},
}};

const Row& row(CloudProviderKind kind) {
    return rows[static_cast<std::size_t>(kind)];
}

}  // namespace

std::string_view rawValue(CloudProviderKind kind) {
    return row(kind).raw;
}

template <>
std::optional<CloudProviderKind> fromRawValue<CloudProviderKind>(std::string_view text) {
    for (const CloudProviderKind kind : allCloudProviderKinds) {
        // Exact match, case included: "googledrive" gives nothing.
        if (row(kind).raw == text) return kind;
    }
    return std::nullopt;
}

std::string_view displayName(CloudProviderKind kind) {
    return row(kind).displayName;
}

std::string_view symbol(CloudProviderKind kind) {
    return row(kind).symbol;
}

}  // namespace qv

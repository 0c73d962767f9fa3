/*
 * Maps each file kind to its raw value and symbol through one table, and a raw value back to its
 * kind.
 */
#include "model/FileKind.h"

#include <array>

namespace qv {
namespace {

struct Row {
    FileKind kind;
    std::string_view raw;
    std::string_view symbol;
};

// Rows must follow the order of the enumeration: lookups by kind use its number as the index,
// while the search by raw value returns the row's own `kind`, and the two must agree.
constexpr std::array<Row, 8> rows{{
    {FileKind::pdf, "pdf", "doc.richtext"},
    {FileKind::image, "image", "photo"},
    {FileKind::document, "document", "doc.text"},
    {FileKind::spreadsheet, "spreadsheet", "tablecells"},
    {FileKind::presentation, "presentation", "rectangle.on.rectangle"},
    {FileKind::text, "text", "doc.plaintext"},
    {FileKind::archive, "archive", "archivebox"},
    {FileKind::other, "other", "doc"},
}};

}  // namespace

std::string_view rawValue(FileKind kind) {
    return rows[static_cast<std::size_t>(kind)].raw;
}

template <>
std::optional<FileKind> fromRawValue<FileKind>(std::string_view text) {
    for (const Row& row : rows) {
        if (row.raw == text) return row.kind;
    }
    return std::nullopt;
}

std::string_view symbol(FileKind kind) {
    return rows[static_cast<std::size_t>(kind)].symbol;
}

}  // namespace qv

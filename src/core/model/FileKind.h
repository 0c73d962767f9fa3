#pragma once
// The kind of a caught document.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qv {

enum class FileKind : std::uint8_t {
    pdf,
    image,
    document,
    spreadsheet,
    presentation,
    text,
    archive,
    other
};

namespace fileKind {

// The case name ("pdf").
std::string_view rawValue(FileKind kind);
// The case whose raw value is exactly `text`; absent for any other text.
std::optional<FileKind> fromRawValue(std::string_view text);
// The symbol name drawn for the kind ("doc.richtext").
std::string_view symbol(FileKind kind);

}  // namespace fileKind
}  // namespace qv

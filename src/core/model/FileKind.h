#pragma once
// The kind of a caught document.

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/RawValue.h"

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

// The case name ("pdf").
std::string_view rawValue(FileKind kind);
template <>
std::optional<FileKind> fromRawValue<FileKind>(std::string_view text);
// The symbol name drawn for the kind ("doc.richtext").
std::string_view symbol(FileKind kind);

}  // namespace qv

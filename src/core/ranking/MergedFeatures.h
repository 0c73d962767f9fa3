#pragma once
// When several files wait, they are most often parts of one thing (the pages of a claim, the
// invoices of one trip), so the current file is ranked together with the others among the first
// waiting files: one set of features holding their words, names and texts.
//
// Pure; safe from any thread; nothing throws.

#include <cstddef>
#include <vector>

#include "model/FileFeatures.h"

namespace qv::MergedFeatures {

// The longest merged text, in characters.
inline constexpr std::size_t mostSnippetChars = 4000;

// `primary` merged with `others`, in order: their tokens and entities joined (each once, in order
// first met), their names appended to the file name after a space, and their texts appended
// after " . " while the merged text holds less than `mostSnippetChars` characters, which cut it at
// the end. The path, the extension, the kind, the dates and the source domain stay the primary's.
FileFeatures merged(const FileFeatures& primary, const std::vector<FileFeatures>& others);

}  // namespace qv::MergedFeatures

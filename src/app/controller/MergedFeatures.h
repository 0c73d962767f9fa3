#pragma once
// When several files wait, they are most often parts of one thing (the pages of a claim, the
// invoices of one trip), so the current file is ranked together with the others among the first
// waiting files: one set of features holding their words, names and texts. Reads the other files
// from disk; runs on the work queue. Nothing throws.

#include <cstddef>
#include <string>
#include <vector>

#include "model/FileFeatures.h"

namespace qv::MergedFeatures {

// The longest merged text, in characters.
inline constexpr std::size_t mostSnippetChars = 4000;

// `primary` merged with the features of every other file of `files` (read with `maxTextChars`),
// in order: their tokens and entities joined (each once, in order first met), their names
// appended to the file name after a space, and their texts appended after " . " while the merged
// text holds less than `mostSnippetChars` characters, which cut it at the end. The path, the
// extension, the kind, the dates and the source domain stay the primary's. A file whose path is
// the primary's is not read again.
FileFeatures merged(const std::vector<std::string>& files, const FileFeatures& primary,
                    std::size_t maxTextChars);

}  // namespace qv::MergedFeatures

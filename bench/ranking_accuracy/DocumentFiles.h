#pragma once
// Writes a benchmark document as the file a user would download: a copy of its original, a text
// PDF (Helvetica, ASCII, wrapped lines, at most three pages), or the text itself for mail and
// plain text.

#include <string>

#include "ranking_accuracy/Collection.h"

namespace qv::Accuracy {

// Writes `document` to `path`: a copy of its original when it has one, else in `format` ("pdf",
// anything else as text); false on failure.
bool writeDocument(const std::string& path, const Document& document, const std::string& format);

}  // namespace qv::Accuracy

#pragma once
// Comparison keys and scalar walks of names and paths for the folder-search rules, which build
// them for every folder of the index on each keystroke or rebuild. Pure; safe from any thread.

#include <unicode/umachine.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/CodePoints.h"

namespace qv::TextKeys {

// Text::nfc(Text::lowercased(value)).
std::string lowerNFC(std::string_view value);

// Calls visit(scalar, character) for each scalar value of the UTF-8 text in order, with the
// bytes that encode it; an ill-formed sequence comes as a negative scalar with its bytes.
template <typename Visit>
void forEachScalar(std::string_view text, Visit&& visit) {
    for (std::size_t at = 0; at < text.size();) {
        const Text::CodePoint point = Text::codePointAt(text, at);
        visit(point.value, text.substr(point.begin, point.end - point.begin));
        at = point.end;
    }
}

// The maximal non-empty stretches of the text between scalars for which isSeparator(scalar)
// holds, in order.
template <typename IsSeparator>
std::vector<std::string> splitAt(std::string_view text, IsSeparator&& isSeparator) {
    std::vector<std::string> pieces;
    std::string current;
    forEachScalar(text, [&](UChar32 scalar, std::string_view character) {
        if (!isSeparator(scalar)) {
            current.append(character);
        } else if (!current.empty()) {
            pieces.push_back(std::move(current));
            current.clear();
        }
    });
    if (!current.empty()) pieces.push_back(std::move(current));
    return pieces;
}

}  // namespace qv::TextKeys

#pragma once
// Comparison keys of names and paths for the folder-search rules, which build them for every
// folder of the index on each keystroke or rebuild. Plain ASCII text, the common case, gets its
// key without the Unicode round trips; any other text goes through the ICU helpers, with the
// same result. Pure; safe from any thread.

#include <string>
#include <string_view>

namespace qv::textkeys {

bool isASCII(std::string_view value);

// text::nfc(value).
std::string nfc(std::string_view value);

// text::lowercased(value).
std::string lower(std::string_view value);

// text::nfc(text::lowercased(value)).
std::string lowerNFC(std::string_view value);

// text::foldedKey(value): no case, no diacritics.
std::string folded(std::string_view value);

}  // namespace qv::textkeys

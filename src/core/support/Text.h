#pragma once
// Unicode text helpers over ICU. All text is UTF-8; invalid UTF-8 is read with
// U+FFFD in place of the bad bytes. Every function is pure and safe from any thread.

#include <unicode/umachine.h>

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qv::Text {

// True when every byte is ASCII. ASCII text is its own form C, and its default case mappings
// touch A-Z only, so the helpers below answer it without ICU.
bool isAscii(std::string_view text);

// The text in Unicode normalisation form C. Canonically equivalent texts give equal results,
// so comparisons, map keys and set members go through this.
std::string nfc(std::string_view text);

// The text in form C when it is valid UTF-8, else its bytes unchanged: a key under which
// canonically equivalent texts meet while raw file names that are not UTF-8 stay apart.
std::string canonical(std::string_view text);

// True when the two texts are canonically equivalent. A text that is not valid UTF-8 (a raw
// file name) equals only the same bytes.
bool canonicallyEqual(std::string_view a, std::string_view b);

// Number of user-perceived characters (extended grapheme clusters).
std::size_t graphemeCount(std::string_view text);

// The first `count` user-perceived characters of the text (all of it when it is shorter).
std::string graphemePrefix(std::string_view text, std::size_t count);

// Default Unicode lower-case mapping, the same in every locale.
std::string lowercased(std::string_view text);

// Default Unicode full case folding.
std::string caseFolded(std::string_view text);

// A key under which texts that differ only in case, diacritics or canonical form are equal:
// decomposed, combining marks removed, case folded, recomposed.
std::string foldedKey(std::string_view text);

// True when the texts are equal ignoring case and diacritics.
bool equalIgnoringCaseAndDiacritics(std::string_view a, std::string_view b);

// True when `needle` occurs in `haystack` ignoring case and diacritics. An empty needle is
// found in every text.
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);

// The user's localised standard order: the current locale's collation with numeric ordering
// ("Tax 9" before "Tax 10"). Negative, zero or positive like strcmp.
int compareLocalized(std::string_view a, std::string_view b);

// The parts in order with `separator` between neighbours ("a", "b" with " . " -> "a . b");
// empty parts are kept, so separators may meet. Empty for no parts.
std::string joined(std::span<const std::string> parts, std::string_view separator);

// True when the text is valid UTF-8.
bool isValidUtf8(std::string_view text);

// True for the platform's white space within a line: the tab and every Unicode space separator
// (the space, the no-break space and the spaces of other widths), not line breaks.
bool isBlank(UChar32 character);

// The text without `isBlank` characters at either end; a view into `text`. Bytes that are not
// valid UTF-8 are kept.
std::string_view trimmedBlanks(std::string_view text);

}  // namespace qv::Text

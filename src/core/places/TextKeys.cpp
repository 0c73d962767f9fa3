#include "places/TextKeys.h"

#include "support/Text.h"

namespace qv::textkeys {

std::string nfc(std::string_view value) {
    return text::nfc(value);
}

std::string lower(std::string_view value) {
    return text::lowercased(value);
}

std::string lowerNFC(std::string_view value) {
    return text::nfc(text::lowercased(value));
}

std::string folded(std::string_view value) {
    // ASCII has no diacritics, and folding its case is lower-casing it.
    return text::isAscii(value) ? text::lowercased(value) : text::foldedKey(value);
}

}  // namespace qv::textkeys

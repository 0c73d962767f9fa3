#include "places/TextKeys.h"

#include <algorithm>

#include "support/Text.h"

namespace qv::textkeys {
namespace {

std::string asciiLower(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

}  // namespace

bool isASCII(std::string_view value) {
    return std::all_of(value.begin(), value.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string nfc(std::string_view value) {
    return isASCII(value) ? std::string(value) : text::nfc(value);
}

std::string lower(std::string_view value) {
    return isASCII(value) ? asciiLower(value) : text::lowercased(value);
}

std::string lowerNFC(std::string_view value) {
    return isASCII(value) ? asciiLower(value) : text::nfc(text::lowercased(value));
}

std::string folded(std::string_view value) {
    return isASCII(value) ? asciiLower(value) : text::foldedKey(value);
}

}  // namespace qv::textkeys

/*
 * Lowercases first and normalizes last, so the key ends in NFC.
 */
#include "places/TextKeys.h"

#include "support/Text.h"

namespace qv::TextKeys {

std::string lowerNFC(std::string_view value) {
    return Text::nfc(Text::lowercased(value));
}

}  // namespace qv::TextKeys

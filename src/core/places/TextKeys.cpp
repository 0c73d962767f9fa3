#include "places/TextKeys.h"

#include "support/Text.h"

namespace qv::textkeys {

std::string lowerNFC(std::string_view value) {
    return text::nfc(text::lowercased(value));
}

}  // namespace qv::textkeys

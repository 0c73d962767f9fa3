/*
 * Has libuuid draw a random UUID and write it as text.
 */
#include "support/Uuid.h"

#include <uuid/uuid.h>

namespace qv {

std::string makeUuid() {
    uuid_t value;
    uuid_generate_random(value);
    char text[37];
    uuid_unparse_upper(value, text);
    return text;
}

}  // namespace qv

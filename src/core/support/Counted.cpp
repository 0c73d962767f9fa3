/*
 * Chooses the singular for exactly 1 and the plural otherwise, so -1 reads "-1 files" just as 0
 * does.
 */
#include "support/Counted.h"

namespace qv::Counted {

std::string_view form(std::int64_t count, std::string_view singular, std::string_view plural) {
    return count == 1 ? singular : plural;
}

std::string phrase(std::int64_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(form(count, singular, plural));
}

}  // namespace qv::Counted

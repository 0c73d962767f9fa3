#include "support/JsonReading.h"

#include <string>

namespace qv::JsonReading {
namespace {

using Json = nlohmann::json;

// Parses with a callback that drops everything once the nesting passes `maxDepth`, so nothing deep
// is ever built.
Json parseBounded(std::string_view text, bool allowExceptions) {
    bool tooDeep = false;
    Json::parser_callback_t keepShallow = [&tooDeep](int depth, Json::parse_event_t event, Json&) {
        // `depth` counts the arrays and objects around the element, so one that starts at depth
        // d is level d + 1.
        const bool opens =
            event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        if (tooDeep || (opens && depth >= maxDepth)) {
            tooDeep = true;
            return false;
        }
        return true;
    };
    Json json = Json::parse(text.begin(), text.end(), keepShallow, allowExceptions);
    if (!tooDeep) return json;
    if (!allowExceptions) return Json(Json::value_t::discarded);
    throw Json::parse_error::create(
        0, 0, "JSON nested deeper than " + std::to_string(maxDepth) + " levels", nullptr);
}

}  // namespace

Json parse(std::string_view text) {
    return parseBounded(text, true);
}

Json parseOrDiscard(std::string_view text) {
    return parseBounded(text, false);
}

}  // namespace qv::JsonReading

/*
 * Turns filing actions into their text and back, and matches a put-back to its filing by path.
 */
#include "model/FilingEvent.h"

namespace qv {

std::string_view rawValue(FilingAction action) {
    return action == FilingAction::filed ? "filed" : "undone";
}

template <>
std::optional<FilingAction> fromRawValue<FilingAction>(std::string_view text) {
    if (text == "filed") return FilingAction::filed;
    if (text == "undone") return FilingAction::undone;
    return std::nullopt;
}

bool isPutBackOf(const FilingEvent& event, const FilingEvent& filing) {
    // A put-back starts where the filing ended: filed to /b/x, undone from /b/x.
    return event.action == FilingAction::undone && event.id != filing.id &&
           event.originalPath == filing.movedToPath;
}

}  // namespace qv

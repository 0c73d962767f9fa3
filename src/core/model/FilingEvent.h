#pragma once
// One entry of the filing history. A put-back is an event of its own with action `undone`;
// the filed event it undoes is never changed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/RawValue.h"
#include "support/Clock.h"

namespace qv {

enum class FilingAction : std::uint8_t { filed, undone };

// "filed" or "undone".
std::string_view rawValue(FilingAction action);
template <>
std::optional<FilingAction> fromRawValue<FilingAction>(std::string_view text);

struct FilingEvent {
    std::string id;  // upper-case UUID text
    TimePoint timestamp;
    std::string sourceName;           // the file's name before the move
    std::string destinationFolderID;  // id of the destination folder
    std::string destinationPath;      // the destination folder's display path
    std::string movedToPath;          // absolute path the file was moved to
    std::string originalPath;         // absolute path the file had before the move
    FilingAction action = FilingAction::filed;
};

// True when `event` is a put-back (not `filing` itself) that moved the item away from where
// `filing` left it. A filing with such a put-back after it in its history cannot be put back
// again; which events came after is the history's to say (its order, or the stored times).
bool isPutBackOf(const FilingEvent& event, const FilingEvent& filing);

}  // namespace qv

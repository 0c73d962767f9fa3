#pragma once
// A filing of the history as the Inbox's views show it: a map with `eventID`, `sourceName`,
// `shownName` (the source name as a text shows it, IsolatedName), `destinationPath` (the
// readable path), `movedToPath`, `folderPath` (the destination folder's path) and `folderName`
// (its last component). Pure; main thread (Qt values).

#include <QVariantMap>

#include "model/FilingEvent.h"

namespace qv {

QVariantMap filingEventMap(const FilingEvent& event);

}  // namespace qv

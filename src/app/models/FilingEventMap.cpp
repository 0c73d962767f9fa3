/*
 * Copies one filing of the history into a map of strings that QML reads by key.
 */
#include "models/FilingEventMap.h"

#include "controller/PathText.h"
#include "models/IsolatedName.h"
#include "support/Path.h"

namespace qv {

QVariantMap filingEventMap(const FilingEvent& event) {
    // The destination folder's ID is read as a path: for /home/Bills, folderPath is /home/Bills
    // and folderName is Bills.
    return {{QStringLiteral("eventID"), QString::fromStdString(event.id)},
            {QStringLiteral("sourceName"), toQString(event.sourceName)},
            {QStringLiteral("shownName"), isolatedName(toQString(event.sourceName))},
            {QStringLiteral("destinationPath"), QString::fromStdString(event.destinationPath)},
            {QStringLiteral("movedToPath"), toQString(event.movedToPath)},
            {QStringLiteral("folderPath"), toQString(event.destinationFolderID)},
            {QStringLiteral("folderName"),
             toQString(Path::lastComponent(event.destinationFolderID))}};
}

}  // namespace qv

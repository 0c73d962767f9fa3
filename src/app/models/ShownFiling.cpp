/*
 * Turns one filing event into the record the views show, converting its texts to Qt strings and
 * looking up the cloud place of its destination folder.
 */
#include "models/ShownFiling.h"

#include "bridge/PathText.h"
#include "models/IsolatedName.h"
#include "support/Path.h"

namespace qv {

ShownFiling ShownFiling::of(const FilingEvent& event, const std::vector<CloudRoot>& places) {
    // Fills the members in their declaration order, so reordering them in the struct means
    // reordering this list; the neighbouring strings would swap without a compile error.
    return {true,
            QString::fromStdString(event.id),
            toQString(event.sourceName),
            isolatedName(toQString(event.sourceName)),
            QString::fromStdString(event.destinationPath),
            toQString(event.movedToPath),
            toQString(Path::lastComponent(event.destinationFolderID)),
            CloudPlace::of(event.destinationFolderID, places)};
}

}  // namespace qv

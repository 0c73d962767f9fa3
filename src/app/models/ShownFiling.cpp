#include "models/ShownFiling.h"

#include "controller/PathText.h"
#include "models/IsolatedName.h"
#include "support/Path.h"

namespace qv {

ShownFiling ShownFiling::of(const FilingEvent& event) {
    return {true,
            QString::fromStdString(event.id),
            toQString(event.sourceName),
            isolatedName(toQString(event.sourceName)),
            QString::fromStdString(event.destinationPath),
            toQString(event.movedToPath),
            toQString(event.destinationFolderID),
            toQString(Path::lastComponent(event.destinationFolderID))};
}

}  // namespace qv

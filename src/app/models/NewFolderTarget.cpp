/*
 * Turns a parent id into the folder that a new one would be made in, and renders the resulting
 * path as text. `of` looks the id up among indexed folders and enabled places, then asks filing
 * for the base and for any reason it refuses. `preview` works from the filled target alone and
 * needs no index.
 */
#include "models/NewFolderTarget.h"

#include <algorithm>
#include <vector>

#include "places/FolderSearch.h"
#include "places/NewFolderPath.h"
#include "places/PathComponents.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {

NewFolderTarget NewFolderTarget::of(const FolderIndex& index, const Filing& filing,
                                    const std::string& id) {
    NewFolderTarget target;
    if (id.empty()) return target;
    if (const IndexedFolder* folder = index.folder(id)) target.folder = *folder;
    for (const CloudRoot& place : index.enabledRoots()) {
        if (place.id != id) continue;
        target.place = place;
        break;
    }
    if (!target.hasParent()) return target;
    target.shownParent = target.folder ? target.folder->displayPath : target.place->displayName;
    if (target.throughPlace()) {
        target.base = Filing::writableBase(*target.place);
    } else if (std::optional<std::string> base = filing.newFolderBase(*target.folder)) {
        target.base = std::move(*base);
    } else {
        target.problem = QString::fromStdString(NewFolderPath::unknownDriveProblem());
        // `base` stays empty here, so `preview` adds no level for it.
        return target;
    }
    target.problem = Filing::newFolderBaseProblem(target.base);
    return target;
}

QString NewFolderTarget::preview(const std::string& typed) const {
    std::vector<std::string> parts{shownParent};
    // The path that `shownParent` stands for. A place at /c/D with base "/c/D/My Drive" gives "D /
    // My Drive / Tax" if it is shown as "D"; with base /c/D no level is added.
    const std::string& parentPath = throughPlace() ? place->path : folder ? folder->path : base;
    if (!base.empty() && base != parentPath) parts.push_back(Path::lastComponent(base));
    const std::string name(Text::trimmedBlanks(typed));
    const NewFolderPath::Checked checked = NewFolderPath::checked(name);
    if (name.empty() || checked.problem) {
        parts.emplace_back("\u2026");
    } else {
        for (std::string& part : pathComponents(checked.relative)) parts.push_back(std::move(part));
    }
    return QString::fromStdString(Text::joined(parts, " / "));
}

}  // namespace qv

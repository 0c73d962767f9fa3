#pragma once
// Where a new folder goes, worked out from the id the new-folder pane holds as its parent (an
// indexed folder's id or a place's id) by the same rules filing makes folders by: a
// place, and a place's own folder, take new folders in the place's writable base ("My Drive" of
// a Google Drive place); any other folder in itself.
//
// Thread rules: main thread (it reads the index and filing).

#include <QString>

#include <optional>
#include <string>

#include "model/CloudRoot.h"
#include "model/IndexedFolder.h"

namespace qv {

class Filing;
class FolderIndex;

struct NewFolderTarget {
    // What the id names: the first indexed folder with it, the first enabled place with it.
    std::optional<IndexedFolder> folder;
    std::optional<CloudRoot> place;
    // The folder the typed path is made in; empty when the id names nothing usable.
    std::string base;
    // How the parent reads: the folder's display path, else the place's name; "nowhere yet"
    // when the id names neither.
    std::string shownParent = "nowhere yet";
    // Why nothing can be made in `base`; none when something can (or there is no parent).
    std::optional<QString> problem;

    bool hasParent() const { return folder || place; }
    // True when filing is to make the folder through the place (its top level or its
    // own folder), false when inside `folder`.
    bool throughPlace() const { return place && (!folder || folder->path == place->path); }

    static NewFolderTarget of(const FolderIndex& index, const Filing& filing,
                              const std::string& id);
    // "<shown parent> / <level> / <level>" for the typed name as filing cleans it,
    // with the writable base's own folder ("My Drive") between them where it applies; "…" in
    // place of the levels while the name is blank or refused.
    QString preview(const std::string& typed) const;
};

}  // namespace qv

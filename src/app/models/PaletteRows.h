#pragma once
// The rows of the Inbox's folder palette: which folders it offers, in which order, and whether
// the typed text makes it a search. With nothing typed it offers the document's best suggestion,
// then further suggestions that carry evidence, then suggestions of recently used folders (four
// rows at most); with a search it offers the folders found by name (seven at most).
//
// Pure; safe from any thread. `found` reads no disk (the folder search ranks the lists given).

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "model/FolderList.h"
#include "model/IndexedFolder.h"
#include "model/Suggestion.h"

namespace qv {

// One row of the palette: the folder it files into, and whether it was suggested or found.
struct PaletteItem {
    enum class Kind { guess, found };

    IndexedFolder folder;
    Kind kind = Kind::guess;

    // The row's identity: "guess-" or "found-" followed by the folder's id (its path), so that a
    // folder both suggested and found makes two different rows.
    std::string id() const;
    bool operator==(const PaletteItem&) const = default;
};

namespace PaletteRows {

inline constexpr std::size_t mostSuggestedRows = 4;
inline constexpr std::size_t mostFoundRows = 7;

// True when `query` holds anything but blanks: spaces, tabs and the other space separators. A
// line break counts as text.
bool isSearching(const QString& query);

// The suggestion rows for `suggestions` (best first) and the recently used folders (newest
// first): the first suggestion, then up to three later suggestions with evidence, then later
// suggestions of recent folders in the order of `recentIDs`; a folder listed again is dropped;
// at most four rows. A later suggestion that has no evidence and names no recent folder is never
// offered.
std::vector<PaletteItem> suggested(const std::vector<Suggestion>& suggestions,
                                   const std::vector<std::string>& recentIDs);

// The search rows for `query` as typed: the folder search over the indexed folders (`known`) and
// those found beyond the index (`found`), at most seven.
std::vector<PaletteItem> found(std::string_view query, FolderList known,
                               const std::vector<IndexedFolder>& found);

}  // namespace PaletteRows
}  // namespace qv

/*
 * Builds the palette's rows as values in display order. `suggested` gathers candidate folders by
 * priority and then drops repeats up to the limit, while `found` leaves ranking and limit to the
 * folder search.
 */
#include "models/PaletteRows.h"

#include <unordered_set>

#include "places/FolderSearch.h"
#include "ranking/WhereItGoes.h"

namespace qv {

std::string PaletteItem::id() const {
    return (kind == Kind::guess ? "guess-" : "found-") + folder.id;
}

namespace PaletteRows {

bool isSearching(const QString& query) {
    for (const QChar c : query) {
        // Unicode classes a tab as a control character, not a space separator, so it needs its own
        // test.
        if (c != QLatin1Char('\t') && c.category() != QChar::Separator_Space) return true;
    }
    return false;
}

std::vector<PaletteItem> suggested(const std::vector<Suggestion>& suggestions,
                                   const std::vector<std::string>& recentIDs) {
    if (suggestions.empty()) return {};
    // The first suggestion leads whatever it carries; the groups are made of the others only.
    const WhereItGoes::Groups groups = WhereItGoes::groups(
        std::vector<Suggestion>(suggestions.begin() + 1, suggestions.end()), {}, recentIDs);
    // These pointers reach into `suggestions` and `groups`, so both must stay unchanged until the
    // rows are copied.
    std::vector<const IndexedFolder*> candidates{&suggestions.front().folder};
    for (const Suggestion& s : groups.mightFit) candidates.push_back(&s.folder);
    for (const Suggestion& s : groups.recent) candidates.push_back(&s.folder);

    std::vector<PaletteItem> rows;
    std::unordered_set<std::string> seen;
    for (const IndexedFolder* folder : candidates) {
        // The limit counts rows, not candidates, so repeats use up no place: A, B, A, C, D, E
        // gives A, B, C, D.
        if (rows.size() == mostSuggestedRows) break;
        if (seen.insert(folder->id).second) rows.push_back({*folder, PaletteItem::Kind::guess});
    }
    return rows;
}

std::vector<PaletteItem> found(std::string_view query, FolderList known,
                               const std::vector<IndexedFolder>& found) {
    std::vector<PaletteItem> rows;
    for (IndexedFolder& folder : FolderSearch::results(query, known, found, mostFoundRows))
        rows.push_back({std::move(folder), PaletteItem::Kind::found});
    return rows;
}

}  // namespace PaletteRows
}  // namespace qv

#pragma once
// Arranges a file's ranked suggestions around the folders the user filed into lately: every
// recent folder gets a row (the last-used one first, marked "Last used"), the other ranked
// folders follow in order, and one ranked folder is lifted to the top: a match that is sure on
// content (Sureness::isSureOnContent), else the best match when it is strong, or when the
// last-used folder matched nothing and its last filing is more than half an hour old. Also picks
// alternates and splits lists into balanced rows.
//
// Stateless and pure; safe from any thread; nothing fails.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "model/IndexedFolder.h"
#include "model/Suggestion.h"
#include "ranking/ReasonTexts.h"
#include "support/Clock.h"

namespace qv::RecentFolders {

// The number of recent folders kept.
inline constexpr std::size_t limit = 12;
// At most this many alternates that are not recent folders.
inline constexpr std::size_t extraAlternates = 3;
// A best match at least this strong is lifted above the recent rows (a keyword's match, whose
// score starts at 0.7); a match sure on content is lifted whatever its score.
inline constexpr double strongScore = 0.67;
// Seconds after the last-used folder's last filing during which it gives way only to a strong
// match.
inline constexpr double batchWindow = 1800;
inline constexpr std::string_view lastUsedLabel = ReasonTexts::lastUsed;

// One row per recent folder (most recent first), then the other `matches` in order, with one
// match lifted to the top when the rules above say so: the first match sure on content, else the
// best match (the highest score, the earliest of equals). A recent folder's row takes the
// score, reasons and content evidence of its first match; without one it has none.
std::vector<Suggestion> arrange(const std::vector<IndexedFolder>& recent,
                                const std::vector<Suggestion>& matches, TimePoint now);

// After the first suggestion: those of recent folders, and up to three others that carry
// evidence, in order. Empty for fewer than two suggestions.
std::vector<Suggestion> alternates(const std::vector<Suggestion>& suggestions,
                                   const std::vector<std::string>& recentIDs);

// `items` as consecutive rows of at most `perRow`, as even in length as possible: the first
// rows are one longer than the rest. A width of 0 gives no rows.
template <typename T>
std::vector<std::vector<T>> rows(const std::vector<T>& items, std::size_t perRow) {
    std::vector<std::vector<T>> out;
    if (items.empty() || perRow == 0) return out;
    const std::size_t count = items.size();
    const std::size_t rowCount = (count + perRow - 1) / perRow;
    const std::size_t base = count / rowCount;
    const std::size_t longer = count % rowCount;
    std::size_t next = 0;
    for (std::size_t row = 0; row < rowCount; ++row) {
        const std::size_t length = base + (row < longer ? 1 : 0);
        out.emplace_back(items.begin() + static_cast<std::ptrdiff_t>(next),
                         items.begin() + static_cast<std::ptrdiff_t>(next + length));
        next += length;
    }
    return out;
}

}  // namespace qv::RecentFolders

/*
 * Merges two orderings, the folders used lately and the ranked matches, into one list without
 * repeating a folder that is in both. `arrange` builds the recent rows and the remaining matches
 * separately, decides whether one match deserves the top, and then joins the pieces around it.
 * `alternates` works on a finished list and picks what to offer beside its first row. Folder ids
 * are compared in canonical form throughout, so two spellings of the same text count as one
 * folder.
 */
#include "ranking/RecentFolders.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <unordered_set>

#include "ranking/ReasonTexts.h"
#include "ranking/Sureness.h"
#include "ranking/WhereItGoes.h"
#include "support/Text.h"

namespace qv::RecentFolders {
namespace {

bool sameFolder(const std::string& a, const std::string& b) {
    return Text::canonicallyEqual(a, b);
}

}  // namespace

std::vector<Suggestion> arrange(const std::vector<IndexedFolder>& recent,
                                const std::vector<Suggestion>& matches, TimePoint now) {
    std::vector<Suggestion> recentRows;
    for (std::size_t i = 0; i < recent.size(); ++i) {
        const IndexedFolder& folder = recent[i];
        const auto match = std::find_if(matches.begin(), matches.end(), [&](const Suggestion& s) {
            return sameFolder(s.id(), folder.id);
        });
        Suggestion row{folder, 0.0, {}};
        if (match != matches.end()) {
            row.score = match->score;
            row.content = match->content;
            // The label goes ahead of the match's own reasons. A later recent row that has a match
            // shows only the match's reasons; "Recent" marks just those without one.
            if (i == 0) row.reasons.emplace_back(ReasonTexts::lastUsed);
            row.reasons.insert(row.reasons.end(), match->reasons.begin(), match->reasons.end());
        } else {
            row.reasons.emplace_back(i == 0 ? ReasonTexts::lastUsed : ReasonTexts::recent);
        }
        recentRows.push_back(std::move(row));
    }

    std::unordered_set<std::string> recentIDs;
    for (const IndexedFolder& folder : recent) recentIDs.insert(Text::canonical(folder.id));
    std::vector<Suggestion> others;
    for (const Suggestion& s : matches) {
        if (!recentIDs.contains(Text::canonical(s.id()))) others.push_back(s);
    }

    std::optional<Suggestion> best;
    for (const Suggestion& s : matches) {
        if (!best || s.score > best->score) best = s;
    }

    const double firstRecentScore = recentRows.empty() ? 0.0 : recentRows.front().score;
    bool lift = false;
    const auto sureOnContent = std::find_if(
        matches.begin(), matches.end(),
        [](const Suggestion& s) { return s.content && Sureness::isSureOnContent(*s.content); });
    // The first of the three tests that holds decides. A match sure on content replaces `best`
    // even when another match has a higher score.
    if (sureOnContent != matches.end()) {
        best = *sureOnContent;
        // The last-used folder matched nothing (or scored 0) and its run of filings has gone
        // quiet: 1801 seconds after the last one any best match is lifted, at 1800 the folder
        // still holds the top unless the next test passes.
        lift = true;
    } else if (best && !recent.empty() && recentRows.front().score == 0.0 &&
               recent.front().lastFiledAt &&
               std::chrono::duration<double>(now - *recent.front().lastFiledAt).count() >
                   batchWindow) {
        // With the last-used folder at 0.5, a best match of 0.7 is lifted and one of 0.6 is not.
        // When the best match is the last-used folder itself there is nothing to lift, as it
        // already has the top row.
        lift = true;
    } else if (best && best->score >= strongScore && best->score > firstRecentScore &&
               (recent.empty() || !sameFolder(best->id(), recent.front().id))) {
        lift = true;
    }

    std::vector<Suggestion> result;
    if (!lift) {
        result = std::move(recentRows);
        result.insert(result.end(), others.begin(), others.end());
        return result;
    }
    const auto liftedRow =
        std::find_if(recentRows.begin(), recentRows.end(),
                     [&](const Suggestion& s) { return sameFolder(s.id(), best->id()); });
    // The lifted folder is a recent one, so its existing row moves up and keeps its labels. The
    // row is copied before the erase, which invalidates the iterator.
    if (liftedRow != recentRows.end()) {
        result.push_back(*liftedRow);
        recentRows.erase(liftedRow);
        result.insert(result.end(), recentRows.begin(), recentRows.end());
        result.insert(result.end(), others.begin(), others.end());
        return result;
    }
    // The lifted folder has no recent row, so it is still among `others` and would appear twice if
    // it stayed there.
    std::erase_if(others, [&](const Suggestion& s) { return sameFolder(s.id(), best->id()); });
    result.push_back(*best);
    result.insert(result.end(), recentRows.begin(), recentRows.end());
    result.insert(result.end(), others.begin(), others.end());
    return result;
}

std::vector<Suggestion> alternates(const std::vector<Suggestion>& suggestions,
                                   const std::vector<std::string>& recentIDs) {
    std::vector<Suggestion> out;
    if (suggestions.size() < 2) return out;
    std::unordered_set<std::string> recent;
    for (const std::string& id : recentIDs) recent.insert(Text::canonical(id));
    std::size_t evidenced = 0;
    for (std::size_t i = 1; i < suggestions.size(); ++i) {
        const Suggestion& s = suggestions[i];
        if (recent.contains(Text::canonical(s.id()))) {
            out.push_back(s);
        } else if (WhereItGoes::hasEvidence(s)) {
            // Only folders that are not recent use up this allowance; the loop runs on past it
            // because recent folders further down are still wanted.
            ++evidenced;
            if (evidenced <= extraAlternates) out.push_back(s);
        }
    }
    return out;
}

}  // namespace qv::RecentFolders

/*
 * Keeps a short newest-first list of filed documents' vectors and turns it into two figures for
 * each suggested folder: how close a new document is to one just filed there, and by how much that
 * beats filings elsewhere.
 */
#include "ranking/RecentFilings.h"

#include <algorithm>
#include <chrono>

#include "ranking/RecentFolders.h"
#include "support/Text.h"
#include "text/Vector.h"

namespace qv::RecentFilings {

void remember(std::vector<RecentFiling>& filings, RecentFiling filing) {
    filings.insert(filings.begin(), std::move(filing));
    if (filings.size() > limit) filings.resize(limit);
}

void judgeLikeness(std::vector<Suggestion>& suggestions,
                   const std::optional<std::vector<float>>& vector,
                   const std::vector<RecentFiling>& filings, TimePoint now) {
    for (Suggestion& suggestion : suggestions) {
        if (!suggestion.content) continue;
        double likeness = 0.0;
        double elsewhere = 0.0;
        if (vector) {
            for (const RecentFiling& filing : filings) {
                const double cosine = Vector::cosine(*vector, filing.vector);
                // Only filings into the same folder expire: one older than the batch window counts
                // neither for nor against it, while filings elsewhere count at any age.
                if (!Text::canonicallyEqual(filing.folderID, suggestion.id())) {
                    elsewhere = std::max(elsewhere, cosine);
                } else if (std::chrono::duration<double>(now - filing.filedAt).count() <=
                           RecentFolders::batchWindow) {
                    likeness = std::max(likeness, cosine);
                }
            }
        }
        suggestion.content->likeness = likeness;
        // Negative when another folder holds the closer document: 0.4 here and 0.9 elsewhere give
        // -0.5.
        suggestion.content->likenessLead = likeness - elsewhere;
    }
}

}  // namespace qv::RecentFilings

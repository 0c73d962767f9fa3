#include "ranking/Sureness.h"

#include "support/Text.h"

namespace qv::Sureness {

double contentFit(double semantic, double lexical, const RankingWeights& weights) {
    const double total = weights.semantic + weights.lexical;
    if (total <= 0) return 0;
    return (weights.semantic * semantic + weights.lexical * lexical) / total;
}

std::unordered_set<std::string> putBackFolders(const std::vector<FilingEvent>& history) {
    std::unordered_set<std::string> seen;
    std::unordered_set<std::string> putBack;
    for (const FilingEvent& event : history) {
        const std::string folder = Text::canonical(event.destinationFolderID);
        if (seen.insert(folder).second && event.action == FilingAction::undone)
            putBack.insert(folder);
    }
    return putBack;
}

bool isSure(const std::optional<Suggestion>& first, std::size_t filedByReturn,
            const std::unordered_set<std::string>& putBack, const Thresholds& thresholds) {
    if (!first || !first->content) return false;
    const ContentEvidence& content = *first->content;
    return content.fit >= thresholds.leastFit && content.lead >= thresholds.leastLead &&
           content.filesFitBest >= filedByReturn && !putBack.contains(Text::canonical(first->id()));
}

}  // namespace qv::Sureness

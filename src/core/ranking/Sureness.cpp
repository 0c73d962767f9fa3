/*
 * Turns evidence gathered elsewhere into a yes or no on whether the first row may start
 * preselected. `isSure` joins the content test, the likeness test and the veto from
 * `putBackFolders`, which the caller works out beforehand from the filing history.
 */
#include "ranking/Sureness.h"

#include "support/Text.h"

namespace qv::Sureness {

double contentFit(double semantic, double lexical, const RankingWeights& weights) {
    const double total = weights.semantic + weights.lexical;
    if (total <= 0) return 0;
    // Dividing by the total keeps the fit within 0 to 1 for signals in that range. With the
    // default weights, signals of 0.4 and 0.2 give (0.2 + 0.05) / 0.75, about 0.33.
    return (weights.semantic * semantic + weights.lexical * lexical) / total;
}

bool isSureOnContent(const ContentEvidence& content, const Thresholds& thresholds) {
    // With the defaults, a rival closeness of 0.8 asks for a lead of 0.02 + 0.04 = 0.06.
    const double margin =
        thresholds.leastLead + thresholds.leadPerCloseness * content.rivalCloseness;
    return content.fit >= thresholds.leastFit && content.lead >= margin &&
           content.wordsLead >= thresholds.leastWordsLead;
}

std::unordered_set<std::string> putBackFolders(const std::vector<FilingEvent>& history) {
    std::unordered_set<std::string> seen;
    std::unordered_set<std::string> putBack;
    for (const FilingEvent& event : history) {
        const std::string folder = Text::canonical(event.destinationFolderID);
        // History runs newest first, so only a folder's first appearance counts: an older put-back
        // followed by a newer filing does not bar it.
        if (seen.insert(folder).second && event.action == FilingAction::undone)
            putBack.insert(folder);
    }
    return putBack;
}

bool isSure(const std::optional<Suggestion>& first, std::size_t filedByReturn,
            const std::unordered_set<std::string>& putBack, const Thresholds& thresholds) {
    if (!first || !first->content || putBack.contains(Text::canonical(first->id()))) return false;
    const ContentEvidence& content = *first->content;
    const bool onContent =
        isSureOnContent(content, thresholds) && content.filesFitBest >= filedByReturn;
    // Likeness is judged from a single document's vector, so it cannot vouch for several files
    // filed at once.
    const bool byLikeness = filedByReturn <= 1 && content.likeness >= thresholds.leastLikeness &&
                            content.likenessLead >= thresholds.leastLikenessLead;
    return onContent || byLikeness;
}

}  // namespace qv::Sureness

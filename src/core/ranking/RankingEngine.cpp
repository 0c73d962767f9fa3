#include "ranking/RankingEngine.h"

#include <algorithm>

namespace qv {

RankingEngine::RankingEngine(std::shared_ptr<const LocalSuggester> local,
                             std::shared_ptr<const SuggestionProvider> hosted,
                             std::function<bool()> useHosted, std::function<void()> onHostedCall,
                             double ambiguityMargin)
    : local_(std::move(local)),
      hosted_(std::move(hosted)),
      useHosted_(std::move(useHosted)),
      onHostedCall_(std::move(onHostedCall)),
      ambiguityMargin_(ambiguityMargin) {}

RankingEngine::Result RankingEngine::suggest(const FileFeatures& features,
                                             const std::vector<IndexedFolder>& among,
                                             std::size_t limit) const {
    const std::optional<std::vector<float>> fileVector = local_->fileVector(features);
    const std::vector<Suggestion> ranked =
        local_->suggest(features, fileVector, among, std::max(limit, hostedCandidates));

    // A hosted ranker without a key sends nothing, so it is neither asked nor counted.
    const bool close = ranked.size() >= 2 && ambiguityMargin_ > ranked[0].score - ranked[1].score;
    if (close && useHosted_ && useHosted_() && hosted_ && hosted_->isConfigured()) {
        std::vector<IndexedFolder> candidates;
        const std::size_t count = std::min(ranked.size(), hostedCandidates);
        candidates.reserve(count);
        for (std::size_t i = 0; i < count; ++i) candidates.push_back(ranked[i].folder);
        if (onHostedCall_) onHostedCall_();
        std::vector<Suggestion> answer = hosted_->suggest(features, fileVector, candidates, limit);
        if (!answer.empty()) return {std::move(answer), true, hosted_->name()};
    }

    std::vector<Suggestion> top(
        ranked.begin(),
        ranked.begin() + static_cast<std::ptrdiff_t>(std::min(limit, ranked.size())));
    return {std::move(top), false, local_->name()};
}

void RankingEngine::warm(const std::vector<IndexedFolder>& among) const {
    local_->explain(FileFeatures{}, std::nullopt, among);
}

}  // namespace qv

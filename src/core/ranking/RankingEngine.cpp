/*
 * Ranks on the device first and hands the leading candidates to the hosted ranker only when the
 * two best local scores are too close to call. `suggest` is the core path; `suggestTogether` runs
 * it on merged features, then recounts the content evidence file by file, because a merged text
 * cannot show which files agree. The local ranking is kept throughout, as the fallback for an
 * empty hosted answer and as the source of the evidence attached to hosted picks.
 */
#include "ranking/RankingEngine.h"

#include <algorithm>

#include "ranking/MergedFeatures.h"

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

RankingEngine::Result RankingEngine::suggest(const FileFeatures& features, FolderList among,
                                             std::size_t limit) const {
    const std::optional<std::vector<float>> fileVector = local_->fileVector(features);
    // Ranks at least `hostedCandidates` folders even for a smaller limit: with a limit of 3, eight
    // are ranked so that a close case has a full list to send, and the local path cuts back to 3
    // at the end.
    const std::vector<Suggestion> ranked =
        local_->suggest(features, fileVector, among, std::max(limit, hostedCandidates));

    // A hosted ranker without a key sends nothing, so it is neither asked nor counted.
    const bool close = ranked.size() >= 2 && ambiguityMargin_ > ranked[0].score - ranked[1].score;
    // `close` is tested first, so `useHosted_` is called only in a close case. With a margin of
    // 0.05, scores of 0.62 and 0.60 are close; a gap equal to the margin is not.
    if (close && useHosted_ && useHosted_() && hosted_ && hosted_->isConfigured()) {
        std::vector<IndexedFolder> candidates;
        const std::size_t count = std::min(ranked.size(), hostedCandidates);
        candidates.reserve(count);
        for (std::size_t i = 0; i < count; ++i) candidates.push_back(ranked[i].folder);
        if (onHostedCall_) onHostedCall_();
        std::vector<Suggestion> answer = hosted_->suggest(features, fileVector, candidates, limit);
        for (Suggestion& chosen : answer) {
            const auto local = std::find_if(ranked.begin(), ranked.end(), [&](const Suggestion& s) {
                return s.id() == chosen.id();
            });
            if (local != ranked.end()) chosen.content = local->content;
        }
        if (!answer.empty()) return {std::move(answer), true, hosted_->name(), fileVector};
    }

    std::vector<Suggestion> top(
        ranked.begin(),
        ranked.begin() + static_cast<std::ptrdiff_t>(std::min(limit, ranked.size())));
    return {std::move(top), false, local_->name(), fileVector};
}

RankingEngine::Result RankingEngine::suggestTogether(const FileFeatures& current,
                                                     const std::vector<FileFeatures>& others,
                                                     FolderList among, std::size_t limit) const {
    if (others.empty()) return suggest(current, among, limit);
    Result result = suggest(MergedFeatures::merged(current, others), among, limit);
    // `suggest` left the merged document's vector here; the result promises that of `current`
    // alone.
    result.fileVector = local_->fileVector(current);

    // Each suggested folder's place among the candidates, so that the entries of each file's own
    // ranking (which point into `among`) are found by address; and whether every file so far
    // fits it best.
    std::vector<const IndexedFolder*> places;
    std::vector<bool> agreeing;
    for (Suggestion& s : result.suggestions) {
        const auto at = std::find_if(among.begin(), among.end(),
                                     [&](const IndexedFolder& f) { return f.id == s.id(); });
        places.push_back(at == among.end() ? nullptr : &*at);
        // A folder not found in `among` starts as disagreeing, so its count stays 0.
        agreeing.push_back(at != among.end());
        if (s.content) s.content->filesFitBest = 0;
    }
    std::vector<const FileFeatures*> files{&current};
    for (const FileFeatures& other : others) files.push_back(&other);
    for (const FileFeatures* file : files) {
        // Starts all false, so a folder missing from this file's own ranking counts as not fitting
        // best.
        std::vector<bool> fitsBest(places.size(), false);
        for (const LocalSuggester::Explained& entry : local_->explain(*file, std::nullopt, among)) {
            for (std::size_t i = 0; i < places.size(); ++i) {
                if (entry.folder == places[i]) fitsBest[i] = entry.content.filesFitBest > 0;
            }
        }
        for (std::size_t i = 0; i < places.size(); ++i) {
            // Once false, this stays false, so the count is the unbroken run of agreeing files
            // from `current` on: yes, yes, no, yes gives 2, not 3. Sureness relies on that when it
            // compares the count with the number of files one Return files.
            agreeing[i] = agreeing[i] && fitsBest[i];
            auto& content = result.suggestions[i].content;
            if (agreeing[i] && content) ++content->filesFitBest;
        }
    }
    return result;
}

void RankingEngine::warm(FolderList among) const {
    local_->explain(FileFeatures{}, std::nullopt, among);
}

}  // namespace qv

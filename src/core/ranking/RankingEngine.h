#pragma once
// The one entry point that ranks destination folders for a caught file. Always ranks on the
// device; when the two best local scores lie closer than the ambiguity margin, hosted ranking is
// allowed and the hosted ranker is configured, it asks the hosted ranker to re-rank the eight
// best local candidates and returns that answer instead.
//
// Thread rules: immutable; `suggest` runs on the caller's thread (in the application the serial
// work queue) and may block there for a hosted request's whole deadline. `useHosted` and
// `onHostedCall` are called on that thread. Nothing here throws.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ranking/LocalSuggester.h"
#include "ranking/SuggestionProvider.h"

namespace qv {

class RankingEngine final {
public:
    struct Result {
        std::vector<Suggestion> suggestions;  // best first
        bool usedHostedModel = false;
        std::string providerName;  // the name of the ranker that produced the suggestions
        // The on-device vector of the ranked file's own features (of `current` when several
        // files are ranked together); none when it has no words the vectors know.
        std::optional<std::vector<float>> fileVector;
    };

    // The hosted ranker never sees more candidates than this.
    static constexpr std::size_t hostedCandidates = 8;

    // `local` must not be null; `hosted` may be. `useHosted` says whether a hosted request may be
    // made now; `onHostedCall` is called just before each hosted request, whatever its outcome.
    RankingEngine(std::shared_ptr<const LocalSuggester> local,
                  std::shared_ptr<const SuggestionProvider> hosted, std::function<bool()> useHosted,
                  std::function<void()> onHostedCall, double ambiguityMargin);

    // Embeds the file once, ranks every candidate locally, and in a close case that the gate
    // allows asks the hosted ranker (counting the call first). The result holds at most `limit`
    // suggestions; a hosted answer may hold fewer. An empty or failed hosted answer gives the
    // local ranking.
    // Every suggestion carries the on-device ranking's content evidence for its folder, also
    // when the hosted ranker chose it.
    Result suggest(const FileFeatures& features, FolderList among, std::size_t limit) const;

    // Ranks several waiting files together: `suggest` of their merged features (`current` first,
    // then `others` in queue order; MergedFeatures::merged). Each suggestion's content evidence
    // is that ranking's, except that it counts how many files, from `current` on, fit the folder
    // best on content in their own on-device rankings. With no others, `suggest(current, among,
    // limit)`.
    Result suggestTogether(const FileFeatures& current, const std::vector<FileFeatures>& others,
                           FolderList among, std::size_t limit) const;

    // Ranks a document with no content over `among` on the device only (the gate is not asked
    // and nothing is sent), so that the per-folder work a first ranking would do (each folder's
    // words, the vocabulary tests) is done now and the next `suggest` over these folders starts
    // warm. Returns nothing; its cost is about that of one ranking.
    void warm(FolderList among) const;

private:
    std::shared_ptr<const LocalSuggester> local_;
    std::shared_ptr<const SuggestionProvider> hosted_;
    std::function<bool()> useHosted_;
    std::function<void()> onHostedCall_;
    double ambiguityMargin_;
};

}  // namespace qv

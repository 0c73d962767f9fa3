#pragma once
// The on-device ranker. Scores every candidate folder for one caught file from seven signals
// (semantic closeness, shared words, a rare entity word in the folder's path, the folder's name,
// a user keyword, recency and frequency of filing), attaches up to two reason texts and returns
// every folder once, best first. Nothing leaves the machine and nothing is stored.
//
// Thread rules: calls may come from any thread. The suggester keeps, behind a lock, a memo of
// each folder's words (keyed by folder id and checked against the folder's texts on every call)
// so that repeated rankings over the same folders do not tokenise them again; results are exactly
// those of computing everything afresh. The first ranking of thousands of folders reads them on
// threads of its own and returns when they are done. Nothing here throws.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "ranking/RankingWeights.h"
#include "ranking/SuggestionProvider.h"
#include "support/Clock.h"
#include "text/Embedder.h"
#include "text/WordLists.h"

namespace qv {

class FolderMemo;

class LocalSuggester final : public SuggestionProvider {
public:
    // One folder's signals, beside its suggestion.
    struct Breakdown {
        double semantic = 0.0;
        double lexical = 0.0;
        double entity = 0.0;
        double recency = 0.0;
        double frequency = 0.0;
        double name = 0.0;
        std::optional<std::string> keyword;  // the user keyword that matched

        bool operator==(const Breakdown&) const = default;
    };

    // Why a folder ranks where it does, as an entry of `explain` keeps it.
    enum class Reason : std::uint8_t {
        matches,  // the entry's `matched` word
        youSaid,  // the entry's breakdown keyword
        sharesWords,
        filedRecently,
        fileOften,
        contentFits,
        possibleMatch,
    };

    // One folder's place in a ranking. `folder` points into the candidates handed to `explain`,
    // so an entry is valid only while they are; the reason texts are written on request. A
    // ranking of twenty thousand folders thus copies no folder and writes no reason text.
    struct Explained {
        const IndexedFolder* folder = nullptr;
        double score = 0.0;
        Breakdown breakdown;
        std::array<Reason, 2> reasonKinds{};  // the first `reasonCount` are set
        std::uint8_t reasonCount = 0;
        std::string matched;  // the capitalised word of a `matches` reason
        // How the folder fits on content alone, and by how much it leads every other candidate.
        ContentEvidence content;

        // The reason texts, at most two.
        std::vector<std::string> reasons() const;
        // The owning value: a copy of the folder with its score, reason texts and evidence.
        Suggestion suggestion() const { return {*folder, score, reasons(), content}; }
    };

    // `embedder` must not be null (an embedder without models is fine); `clock` gives "now" for
    // the recency signal.
    LocalSuggester(std::shared_ptr<const Embedder> embedder, RankingWeights weights,
                   std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());
    ~LocalSuggester() override;

    std::string name() const override { return "On-device"; }
    const Embedder& embedder() const { return *embedder_; }
    const RankingWeights& weights() const { return weights_; }

    // The embedding of the file's ranking text; none when the embedder gives none.
    std::optional<std::vector<float>> fileVector(const FileFeatures& features) const;

    // Every folder of `among` exactly once with its score, reasons and signals, best first:
    // keyworded folders first, then by score, ties in the order given. Embeds the ranking text
    // when `fileVector` is none (nothing is embedded when `among` is empty). The entries refer
    // to the folders of `among`, which must outlive them (a shared folder lives as long as a list
    // that holds it); a temporary list is refused at compile time.
    std::vector<Explained> explain(const FileFeatures& features,
                                   const std::optional<std::vector<float>>& fileVector,
                                   FolderList among) const;
    std::vector<Explained> explain(const FileFeatures&, const std::optional<std::vector<float>>&,
                                   std::vector<IndexedFolder>&&) const = delete;
    std::vector<Explained> explain(const FileFeatures&, const std::optional<std::vector<float>>&,
                                   SharedFolders&&) const = delete;
    std::vector<Explained> explain(const FileFeatures&, const std::optional<std::vector<float>>&,
                                   std::vector<const IndexedFolder*>&&) const = delete;
    std::vector<Explained> explain(const FileFeatures&, const std::optional<std::vector<float>>&,
                                   std::initializer_list<IndexedFolder>) const = delete;

    // The suggestions of the first `limit` entries of `explain`.
    std::vector<Suggestion> suggest(const FileFeatures& features,
                                    const std::optional<std::vector<float>>& fileVector,
                                    FolderList among, std::size_t limit) const override;

    // True when the word is in the set, or equals a member once both are made singular
    // ("ies" -> "y" for words of 5+ characters; else a final "s", not "ss", dropped from words
    // of 4+ characters).
    static bool names(std::string_view word, const std::unordered_set<std::string>& words);

    // The word lists of `WordLists`, under the names the ranker's callers know.
    static const std::unordered_set<std::string>& routingStopwords() {
        return WordLists::routingStopwords();
    }
    static const std::unordered_set<std::string>& fillerWords() { return WordLists::fillerWords(); }

private:
    struct Ranking;
    struct Signal;
    class Scoring;

    Ranking rank(const FileFeatures& features, const std::optional<std::vector<float>>& fileVector,
                 FolderList among) const;
    // The first `count` entries of the ranking.
    std::vector<Explained> entries(Ranking ranking, FolderList among, std::size_t count) const;

    std::shared_ptr<const Embedder> embedder_;
    RankingWeights weights_;
    std::shared_ptr<const Clock> clock_;
    mutable std::mutex memoLock_;
    std::unique_ptr<FolderMemo> memo_;  // guarded by memoLock_
};

}  // namespace qv

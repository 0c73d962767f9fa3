#include "ranking/LocalSuggester.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <span>
#include <utility>

#include "ranking/FolderMemo.h"
#include "ranking/ReasonTexts.h"
#include "ranking/Sureness.h"
#include "support/Path.h"
#include "support/Prefetch.h"
#include "support/Text.h"
#include "text/Tokenizer.h"
#include "text/Vector.h"

namespace qv {
namespace {

// The form under which words are compared: canonically equivalent words are one word.
std::string wordKey(std::string word) {
    if (Text::isAscii(word)) return word;
    return Text::nfc(word);
}

// The first character of each blank-separated word upper-cased, every other character lower-cased.
std::string capitalised(std::string_view word) {
    icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
    icu::UnicodeString out;
    bool atWordStart = true;
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        icu::UnicodeString character(c);
        if (c == U' ') {
            atWordStart = true;
        } else if (atWordStart) {
            character.toUpper(icu::Locale::getRoot());
            atWordStart = false;
        } else {
            character.toLower(icu::Locale::getRoot());
        }
        out.append(character);
        i += U16_LENGTH(c);
    }
    std::string result;
    out.toUTF8String(result);
    return result;
}

// A word made singular for `names`: "ies" -> "y" (5+ characters), else a final "s" but not "ss"
// dropped (4+ characters).
std::string singular(std::string_view word) {
    const std::size_t length = Text::graphemeCount(word);
    if (length >= 5 && word.ends_with("ies")) {
        return std::string(word.substr(0, word.size() - 3)) + "y";
    }
    if (length >= 4 && word.ends_with("s") && !word.ends_with("ss")) {
        return std::string(word.substr(0, word.size() - 1));
    }
    return std::string(word);
}

// The two highest values of a signal over the candidates, and the candidates that hold them.
struct TopTwo {
    double best = 0.0;
    double second = 0.0;
    std::size_t bestIndex = SIZE_MAX;  // none while every value is 0
    std::size_t secondIndex = SIZE_MAX;

    // The highest value of any candidate but `index`.
    double bestOtherThan(std::size_t index) const { return index == bestIndex ? second : best; }
    // The candidate other than `index` with the highest value; SIZE_MAX for none.
    std::size_t rivalOf(std::size_t index) const {
        return index == bestIndex ? secondIndex : bestIndex;
    }
};

template <typename ValueOf>
TopTwo topTwo(std::size_t count, const ValueOf& valueOf) {
    TopTwo top;
    for (std::size_t index = 0; index < count; ++index) {
        const double value = valueOf(index);
        if (value > top.best) {
            top.second = top.best;
            top.secondIndex = top.bestIndex;
            top.best = value;
            top.bestIndex = index;
        } else if (value > top.second) {
            top.second = value;
            top.secondIndex = index;
        }
    }
    return top;
}

// An integer that orders as `score` does: -0 and +0 are one value, and a NaN orders beyond every
// number.
std::uint64_t sortKey(double score) {
    const auto bits = std::bit_cast<std::uint64_t>(score + 0.0);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

}  // namespace

// The ranking without the folders: the candidate indices best first, with each candidate's
// score, signals and reasons (indexed like the candidates).
struct LocalSuggester::Ranking {
    struct Order {
        double score;
        std::uint64_t scoreKey;  // `sortKey(score)`
        std::uint32_t index;
        bool keyworded;
    };
    // The reasons kept for one candidate.
    struct Reasons {
        std::array<Reason, 2> kinds{};
        std::uint8_t count = 0;
        std::uint32_t matched = 0;  // the index in `matchTexts` of a `matches` reason's word
    };

    std::vector<Order> order;
    std::vector<Breakdown> breakdowns;
    std::vector<Reasons> reasons;
    std::vector<std::string> matchTexts;  // the capitalised words of "Matches" reasons
};

LocalSuggester::LocalSuggester(std::shared_ptr<const Embedder> embedder, RankingWeights weights,
                               std::shared_ptr<const Clock> clock)
    : embedder_(std::move(embedder)),
      weights_(weights),
      clock_(std::move(clock)),
      memo_(std::make_unique<FolderMemo>()) {}

LocalSuggester::~LocalSuggester() = default;

std::optional<std::vector<float>> LocalSuggester::fileVector(const FileFeatures& features) const {
    return embedder_->embed(features.rankingText());
}

std::vector<Suggestion> LocalSuggester::suggest(const FileFeatures& features,
                                                const std::optional<std::vector<float>>& fileVector,
                                                FolderList among, std::size_t limit) const {
    // The whole order is computed; only the folders of its first `limit` entries are copied.
    std::vector<Suggestion> suggestions;
    for (const Explained& entry : entries(rank(features, fileVector, among), among, limit))
        suggestions.push_back(entry.suggestion());
    return suggestions;
}

bool LocalSuggester::names(std::string_view word, const std::unordered_set<std::string>& words) {
    if (words.contains(std::string(word))) return true;
    const std::string wanted = singular(word);
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& member) { return singular(member) == wanted; });
}

std::vector<LocalSuggester::Explained> LocalSuggester::explain(
    const FileFeatures& features, const std::optional<std::vector<float>>& fileVector,
    FolderList among) const {
    return entries(rank(features, fileVector, among), among, among.size());
}

std::vector<LocalSuggester::Explained> LocalSuggester::entries(Ranking ranking, FolderList among,
                                                               std::size_t count) const {
    // Each entry's lead is over the best content fit of every other candidate, not only of the
    // entries returned: the two best fits of the whole ranking tell it.
    const auto fitOf = [&](std::size_t index) {
        const Breakdown& b = ranking.breakdowns[index];
        return Sureness::contentFit(b.semantic, b.lexical, weights_);
    };
    const TopTwo fits = topTwo(ranking.breakdowns.size(), fitOf);
    const TopTwo words = topTwo(ranking.breakdowns.size(), [&](std::size_t index) {
        return ranking.breakdowns[index].lexical;
    });
    // The cosine of a folder's vector with the vector of its rival on content.
    const auto closenessTo = [&](std::size_t index, std::size_t rival) {
        if (rival >= among.size()) return 0.0;
        const auto& a = among[index].embedding;
        const auto& b = among[rival].embedding;
        return a && b ? Vector::cosine(*a, *b) : 0.0;
    };

    const auto& order = ranking.order;
    count = std::min(count, order.size());
    std::vector<Explained> result;
    result.reserve(count);
    for (std::size_t j = 0; j < count; ++j) {
        const std::uint32_t index = order[j].index;
        const Ranking::Reasons& kept = ranking.reasons[index];
        Explained& entry = result.emplace_back();
        entry.folder = &among[index];
        entry.score = order[j].score;
        const double fit = fitOf(index);
        const double lead = fit - fits.bestOtherThan(index);
        // A document that fits no folder at all fits none best.
        entry.content = {fit, lead, fit > 0.0 && lead >= 0.0 ? 1u : 0u,
                         ranking.breakdowns[index].lexical - words.bestOtherThan(index),
                         closenessTo(index, fits.rivalOf(index))};
        entry.breakdown = std::move(ranking.breakdowns[index]);
        entry.reasonKinds = kept.kinds;
        entry.reasonCount = kept.count;
        const auto kinds = std::span(kept.kinds).first(kept.count);
        if (std::find(kinds.begin(), kinds.end(), Reason::matches) != kinds.end())
            entry.matched = std::move(ranking.matchTexts[kept.matched]);
    }
    return result;
}

std::vector<std::string> LocalSuggester::Explained::reasons() const {
    // The text of each reason that quotes nothing, by the reason's value.
    static constexpr std::array<std::string_view, 7> fixedTexts{{{},
                                                                 {},
                                                                 ReasonTexts::sharesWords,
                                                                 ReasonTexts::filedRecently,
                                                                 ReasonTexts::fileOften,
                                                                 ReasonTexts::contentFits,
                                                                 ReasonTexts::possibleMatch}};
    std::vector<std::string> texts;
    texts.reserve(reasonCount);
    for (const Reason reason : std::span(reasonKinds).first(reasonCount)) {
        if (reason == Reason::matches) {
            texts.push_back(ReasonTexts::matches(matched));
        } else if (reason == Reason::youSaid) {
            texts.push_back(ReasonTexts::youSaid(breakdown.keyword.value_or("")));
        } else {
            texts.emplace_back(fixedTexts[static_cast<std::size_t>(reason)]);
        }
    }
    return texts;
}

namespace {

// What a word of the memo's dictionary is to the file being ranked: bits of one byte per word.
// A file word that no folder holds has no byte; it can match nothing.
enum WordMark : std::uint8_t {
    // A word of the file's text that is not a routing stop word: what shared words count.
    textWord = 1,
    // A word of an entity's name, not a routing stop word, that few candidates' paths hold.
    rareEntityWord = 2,
    // A word of the file's text or of its name without the extension: what a word of a folder's
    // name must be to count for the name signal.
    textOrNameWord = 4,
    // A word of the file's name without the extension.
    nameWord = 8,
    // A word of the text, of an entity or of the whole file name: what every word of a user
    // keyword must be.
    anyWord = 16,
};

}  // namespace

// One signal of one folder: its value and the reason it offers, if any; a `matches` reason
// quotes the word `quoted`.
struct LocalSuggester::Signal {
    double value = 0.0;
    std::optional<Reason> reason;
    WordId quoted = 0;
};

// One ranking call: the file's words marked on the memo's dictionary, how many candidates' paths
// hold each word, and one function per signal of a folder.
class LocalSuggester::Scoring {
public:
    Scoring(const LocalSuggester& suggester, FolderMemo& memo, const FileFeatures& features,
            std::vector<std::uint32_t> pathFrequency, std::size_t candidates)
        : suggester_(suggester),
          memo_(memo),
          pathFrequency_(std::move(pathFrequency)),
          rareAtMost_(candidates < 120 ? 3 : candidates / 40),
          now_(suggester.clock_->now()),
          weightSum_(suggester.weights_.semantic + suggester.weights_.lexical +
                     suggester.weights_.entity + suggester.weights_.recency +
                     suggester.weights_.frequency),
          marks_(memo.wordCount(), 0) {
        markFileWords(features);
    }

    // Semantic closeness, scaled down for folders described by few words; offers "Content fits"
    // above 0.45.
    Signal semantic(const FolderMemo::Folder& folder, const IndexedFolder& source,
                    const std::optional<std::vector<float>>& fileVector) const {
        Signal signal;
        if (!fileVector || !source.embedding) return signal;
        double c = Vector::cosine(*fileVector, *source.embedding);
        if (!(c > 0.0)) c = 0.0;
        signal.value = folder.breadth * c;
        if (signal.value > 0.45) signal.reason = Reason::contentFits;
        return signal;
    }

    // The words the file's text shares with the folder's name and profile, over the root of both
    // word counts; offers "Shares words" above 0.2.
    Signal lexical(const FolderMemo::Folder& folder) const {
        Signal signal;
        const auto words = folder.lexical();
        if (textWordCount_ == 0 || words.empty()) return signal;
        std::size_t shared = 0;
        for (const WordId id : words) shared += marks_[id] & textWord;
        signal.value = static_cast<double>(shared) /
                       (std::sqrt(static_cast<double>(words.size())) * textWordRoot_);
        if (signal.value > 0.2) signal.reason = Reason::sharesWords;
        return signal;
    }

    // 1 when the folder's path holds a rare entity word, quoting the rarest.
    Signal entity(const FolderMemo::Folder& folder) const {
        Signal signal;
        std::optional<WordId> rarest;
        for (const WordId id : folder.path()) {
            if (!(marks_[id] & rareEntityWord)) continue;
            if (!rarest || pathFrequency_[id] < pathFrequency_[*rarest]) rarest = id;
        }
        if (!rarest) return signal;
        signal.value = 1.0;
        signal.reason = Reason::matches;
        signal.quoted = *rarest;
        return signal;
    }

    // How well the rare words of the folder's name meet the file's words, quoting the word that
    // tells most.
    Signal name(const FolderMemo::Folder& folder) const {
        Signal signal;
        std::size_t rare = 0;
        std::size_t telling = 0;
        for (const WordId entry : folder.names()) {
            if (!isRare(entry & ~FolderMemo::routingFlag)) continue;
            ++rare;
            if (!(entry & FolderMemo::routingFlag)) ++telling;
        }
        std::optional<WordId> quoted;
        if (telling > 0) {
            // Words outside the dictionary tell most, words of the file's name next.
            double sum = 0.0;
            for (const WordId id : folder.names()) {
                if ((id & FolderMemo::routingFlag) || !isRare(id)) continue;
                if (!(marks_[id] & textOrNameWord)) continue;
                double adds = 0.25;
                if (!memo_.isDictionaryWord(id, *suggester_.embedder_)) {
                    adds = 1.0;
                } else if (marks_[id] & nameWord) {
                    adds = 0.6;
                }
                sum += adds;
                if (adds > 0.5 && !quoted) quoted = id;
            }
            signal.value = std::min(sum / static_cast<double>(telling), 1.0);
        } else if (rare > 0) {
            // A name of routing stop words alone counts only what the file's name says.
            std::size_t matched = 0;
            for (const WordId entry : folder.names()) {
                const WordId id = entry & ~FolderMemo::routingFlag;
                if (!isRare(id)) continue;
                const std::string& candidate = memo_.word(id);
                if (!names(candidate, nameWords_)) continue;
                ++matched;
                if (!quoted || candidate < memo_.word(*quoted)) quoted = id;
            }
            signal.value = 0.6 * static_cast<double>(matched) / static_cast<double>(rare);
        }
        if (quoted) {
            signal.reason = Reason::matches;
            signal.quoted = *quoted;
        }
        return signal;
    }

    // The first keyword the user set for the folder all of whose words the file carries.
    const std::string* keyword(const FolderMemo::Folder& folder,
                               const IndexedFolder& source) const {
        const auto keywords = folder.keywords();
        for (std::size_t at = 0, k = 0; at < keywords.size(); ++k) {
            const auto words = keywords.subspan(at + 1, keywords[at]);
            at += 1 + words.size();
            if (words.empty()) continue;
            if (std::all_of(words.begin(), words.end(),
                            [&](WordId id) { return (marks_[id] & anyWord) != 0; })) {
                return &source.keywords[k];
            }
        }
        return nullptr;
    }

    // How recently the user filed into the folder, halving in about ten days; offers "You filed
    // here recently" above 0.4.
    Signal recency(const IndexedFolder& source) const {
        Signal signal;
        if (!source.lastFiledAt) return signal;
        const double days =
            std::chrono::duration<double>(now_ - *source.lastFiledAt).count() / 86400.0;
        signal.value = std::exp(-days / 14.0);
        if (signal.value > 0.4) signal.reason = Reason::filedRecently;
        return signal;
    }

    // How often the user filed into the folder; offers "You file here often" from three filings.
    static Signal frequency(const IndexedFolder& source) {
        Signal signal;
        if (source.filedCount < 1) return signal;
        signal.value = std::min(std::log(static_cast<double>(source.filedCount) + 1.0) / 3.0, 1.0);
        if (source.filedCount >= 3) signal.reason = Reason::fileOften;
        return signal;
    }

    // Scores the candidate at `index`: its signals, its score, its reasons and its place.
    void score(const FolderMemo::Folder& folder, const IndexedFolder& source,
               const std::optional<std::vector<float>>& fileVector, std::size_t index,
               Ranking& ranking) const {
        const Signal semantic = this->semantic(folder, source, fileVector);
        const Signal lexical = this->lexical(folder);
        const Signal entity = this->entity(folder);
        const Signal name = this->name(folder);
        const std::string* keyword = this->keyword(folder, source);
        const Signal recency = this->recency(source);
        const Signal frequency = this->frequency(source);

        Breakdown& b = ranking.breakdowns[index];
        b.semantic = semantic.value;
        b.lexical = lexical.value;
        b.entity = entity.value;
        b.name = name.value;
        b.recency = recency.value;
        b.frequency = frequency.value;
        if (keyword) b.keyword = *keyword;

        const RankingWeights& w = suggester_.weights_;
        double score = (w.semantic * b.semantic + w.lexical * b.lexical +
                        w.entity * std::max(b.entity, b.name) + w.recency * b.recency +
                        w.frequency * b.frequency) /
                       weightSum_;
        score = std::min(score, 1.0);
        if (keyword) score = score * (1.0 - w.keywordFloor) + w.keywordFloor;

        // The reasons in order: the user's keyword, one quoted word (an entity's before the
        // name's), shared words when nothing is quoted, recency, frequency; when none applies, the
        // content's fit or a possible match. The first two remain.
        std::array<Reason, 5> reasons{};
        std::size_t count = 0;
        Ranking::Reasons& kept = ranking.reasons[index];
        if (keyword) reasons[count++] = Reason::youSaid;
        if (const Signal& match = entity.reason ? entity : name; match.reason) {
            reasons[count++] = Reason::matches;
            kept.matched = static_cast<std::uint32_t>(ranking.matchTexts.size());
            ranking.matchTexts.push_back(capitalised(memo_.word(match.quoted)));
        } else if (lexical.reason) {
            reasons[count++] = *lexical.reason;
        }
        for (const Signal* signal : {&recency, &frequency}) {
            if (signal->reason) reasons[count++] = *signal->reason;
        }
        if (count == 0) reasons[count++] = semantic.reason.value_or(Reason::possibleMatch);
        kept.count = static_cast<std::uint8_t>(std::min<std::size_t>(count, 2));
        std::copy_n(reasons.begin(), kept.count, kept.kinds.begin());
        ranking.order.push_back(
            {score, sortKey(score), static_cast<std::uint32_t>(index), keyword != nullptr});
    }

private:
    // Marks the file's word sets on the dictionary.
    void markFileWords(const FileFeatures& features) {
        const auto& routing = routingStopwords();
        std::unordered_set<std::string> textWords, entityWords, allWords;
        for (const std::string& token : features.tokens) textWords.insert(wordKey(token));
        for (const std::string& entity : features.entities) {
            for (std::string& token : Tokenizer::tokens(entity))
                entityWords.insert(wordKey(std::move(token)));
        }
        allWords = textWords;
        allWords.insert(entityWords.begin(), entityWords.end());
        for (std::string& token : Tokenizer::tokens(features.filename))
            allWords.insert(wordKey(std::move(token)));
        for (std::string& token : Tokenizer::tokens(Path::removingExtension(features.filename)))
            nameWords_.insert(wordKey(std::move(token)));

        // Returns how many words were taken, those no folder holds included.
        const auto mark = [&](const std::unordered_set<std::string>& words, WordMark as,
                              bool leaveOutRouting) {
            std::size_t taken = 0;
            for (const std::string& word : words) {
                if (leaveOutRouting && routing.contains(word)) continue;
                ++taken;
                if (const auto id = memo_.find(word)) marks_[*id] |= as;
            }
            return taken;
        };
        textWordCount_ = mark(textWords, textWord, true);
        textWordRoot_ = std::sqrt(static_cast<double>(textWordCount_));
        mark(textWords, textOrNameWord, false);
        mark(nameWords_, textOrNameWord, false);
        mark(nameWords_, nameWord, false);
        mark(allWords, anyWord, false);
        for (const std::string& word : entityWords) {
            if (routing.contains(word)) continue;
            if (const auto id = memo_.find(word); id && isRare(*id)) marks_[*id] |= rareEntityWord;
        }
    }

    // Held by few candidates' paths.
    bool isRare(WordId id) const { return pathFrequency_[id] <= rareAtMost_; }

    const LocalSuggester& suggester_;
    FolderMemo& memo_;
    const std::vector<std::uint32_t> pathFrequency_;  // by word: candidates whose path holds it
    const std::size_t rareAtMost_;
    const TimePoint now_;
    const double weightSum_;
    std::vector<std::uint8_t> marks_;            // by word: its `WordMark` bits
    std::unordered_set<std::string> nameWords_;  // the words of the file's name, as keys
    std::size_t textWordCount_ = 0;              // the file's text words, stop words left out
    double textWordRoot_ = 0.0;
};

LocalSuggester::Ranking LocalSuggester::rank(const FileFeatures& features,
                                             const std::optional<std::vector<float>>& givenVector,
                                             FolderList among) const {
    const std::size_t n = among.size();
    if (n == 0) return {};
    const std::optional<std::vector<float>> fileVector =
        givenVector ? givenVector : embedder_->embed(features.rankingText());

    const std::lock_guard lock(memoLock_);
    FolderMemo& memo = *memo_;
    memo.beginCall(n);
    memo.prepare(among);
    // Each folder's memo, and how many candidates' paths hold each word.
    std::vector<const FolderMemo::Folder*> folders;
    folders.reserve(n);
    std::vector<std::uint32_t> pathFrequency;
    walkAhead(
        n, [&](std::size_t i) { return memo.firstRead(i); },
        [&](std::size_t i) { return memo.laterReads(among[i], i); },
        [&](std::size_t i) {
            const FolderMemo::Folder& folder = memo.folder(among[i], i);
            folders.push_back(&folder);
            if (pathFrequency.size() < memo.wordCount()) pathFrequency.resize(memo.wordCount(), 0);
            for (const WordId id : folder.path()) ++pathFrequency[id];
        });

    const Scoring scoring(*this, memo, features, std::move(pathFrequency), n);
    Ranking ranking;
    ranking.order.reserve(n);
    ranking.breakdowns.resize(n);
    ranking.reasons.resize(n);
    // Scoring reads the memo first, then its words and the folder's vector.
    walkAhead(
        n,
        [&](std::size_t i) {
            return Block{folders[i], sizeof(FolderMemo::Folder)};
        },
        [&](std::size_t i) {
            const auto& words = folders[i]->words;
            const auto& embedding = among[i].embedding;
            return std::array<Block, 2>{
                {{words.data(), words.size() * sizeof(WordId)},
                 embedding ? Block{embedding->data(), embedding->size() * sizeof(float)}
                           : Block{}}};
        },
        [&](std::size_t index) {
            scoring.score(*folders[index], among[index], fileVector, index, ranking);
        });
    memo.endCall();

    // Keyworded first, then by score, ties in the given order: a total order, so that an
    // unstable sort gives the one result (and a NaN score cannot break the sort).
    std::sort(ranking.order.begin(), ranking.order.end(),
              [](const Ranking::Order& a, const Ranking::Order& b) {
                  if (a.keyworded != b.keyworded) return a.keyworded;
                  if (a.scoreKey != b.scoreKey) return a.scoreKey > b.scoreKey;
                  return a.index < b.index;
              });
    return ranking;
}

}  // namespace qv

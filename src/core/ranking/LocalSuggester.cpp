#include "ranking/LocalSuggester.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <span>
#include <unordered_map>
#include <utility>

#include "model/LearnedTerms.h"
#include "ranking/ReasonTexts.h"
#include "support/Path.h"
#include "support/Text.h"
#include "text/Tokenizer.h"
#include "text/Vector.h"

namespace qv {
namespace {

using WordId = std::uint32_t;

// How many folders ahead the passes over the candidates ask the memory for what they will read.
constexpr std::size_t prefetchDistance = 8;

// Asks the memory for every cache line of `bytes` bytes from `data`.
void prefetchBytes(const void* data, std::size_t bytes) {
    constexpr std::size_t line = 64;
    const char* at = static_cast<const char*>(data);
    for (std::size_t offset = 0; offset < bytes; offset += line) __builtin_prefetch(at + offset);
}

// The form under which words are compared: canonically equivalent words are one word.
std::string wordKey(std::string word) {
    if (Text::isAscii(word)) return word;
    return Text::nfc(word);
}

bool isAllNumeric(std::string_view word) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
        icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE) return false;
        i += U16_LENGTH(c);
    }
    return !word.empty();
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

// An integer that orders as `score` does: -0 and +0 are one value, and a NaN orders beyond every
// number.
std::uint64_t sortKey(double score) {
    const auto bits = std::bit_cast<std::uint64_t>(score + 0.0);
    constexpr std::uint64_t sign = std::uint64_t{1} << 63;
    return (bits & sign) != 0 ? ~bits : bits | sign;
}

std::vector<WordId> sortedUnique(std::vector<WordId> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

}  // namespace

// What one folder's texts give, independent of the file and of the other folders, with the
// texts it was made from so that a changed folder is noticed. Words are ids into one dictionary.
class LocalSuggester::FolderMemo {
public:
    static constexpr WordId routingFlag = WordId{1} << 31;  // marks a routing stop word of a name

    struct Folder {
        std::string texts;     // id, name, displayPath, profile and keywords, each length-prefixed
        double breadth = 0.0;  // min(0.125 x distinct indexed words, 1)
        // One block, for locality: the lexical words (tokens of name, blank, profile; sorted,
        // unique), the distinct path words in order, the name words of 3+ characters that are
        // not numeric (in order, `routingFlag` set on routing stop words), and per keyword its
        // word count followed by its distinct words.
        std::vector<WordId> words;
        std::uint32_t pathAt = 0;
        std::uint32_t nameAt = 0;
        std::uint32_t keywordsAt = 0;
        std::uint64_t usedInCall = 0;

        std::span<const WordId> lexical() const { return {words.data(), pathAt}; }
        std::span<const WordId> path() const {
            return {words.data() + pathAt, std::size_t{nameAt} - pathAt};
        }
        std::span<const WordId> names() const {
            return {words.data() + nameAt, std::size_t{keywordsAt} - nameAt};
        }
        std::span<const WordId> keywords() const {
            return {words.data() + keywordsAt, words.size() - keywordsAt};
        }
    };

    // Starts one ranking of `count` candidates: memos handed out before stay valid until the
    // next call.
    void beginCall(std::size_t count) {
        ++call_;
        extras_.clear();
        lastOrder_.resize(count, nullptr);
    }

    // The memo of the folder at `position` of the candidates, made afresh when it is new or its
    // texts changed. The folder last seen at that position is tried first, so that ranking the
    // same list again needs no lookup. A folder id given twice in one call with different texts
    // gets a memo of its own for the second copy.
    const Folder& folder(const IndexedFolder& source, std::size_t position) {
        Folder*& last = lastOrder_[position];
        if (last != nullptr && last->usedInCall != call_ && matches(*last, source)) {
            last->usedInCall = call_;
            return *last;
        }
        auto it = folders_.find(source.id);
        if (it != folders_.end() && matches(it->second, source)) {
            it->second.usedInCall = call_;
            return *(last = &it->second);
        }
        Folder made = make(source);
        made.usedInCall = call_;
        if (it == folders_.end()) {
            return *(last = &folders_.emplace(source.id, std::move(made)).first->second);
        }
        if (it->second.usedInCall == call_) {
            last = nullptr;
            return extras_.emplace_back(std::move(made));
        }
        it->second = std::move(made);
        return *(last = &it->second);
    }

    // Ends one ranking; bounds the memory when folders come and go by starting over when far
    // more are held than were ranked.
    void endCall() {
        extras_.clear();
        if (folders_.size() > 2 * lastOrder_.size() + 1024) *this = FolderMemo();
    }

    // Asks the memory for what `folder(source, position)` will compare and hand back, ahead of
    // the call: first (`far`) the memo last seen at that position, then its texts and words
    // and the folder's own texts.
    void prefetch(const IndexedFolder& source, std::size_t position, bool far) const {
        const Folder* last = lastOrder_[position];
        if (far) {
            if (last != nullptr) prefetchBytes(last, sizeof *last);
            return;
        }
        prefetchBytes(source.id.data(), source.id.size());
        prefetchBytes(source.profile.data(), source.profile.size());
        prefetchBytes(source.displayPath.data(), source.displayPath.size());
        if (last != nullptr) {
            prefetchBytes(last->texts.data(), last->texts.size());
            prefetchBytes(last->words.data(), last->words.size() * sizeof(WordId));
        }
    }

    // The id of a word; a word no folder holds has none.
    std::optional<WordId> find(const std::string& key) const {
        const auto it = ids_.find(key);
        if (it == ids_.end()) return std::nullopt;
        return it->second;
    }

    std::size_t wordCount() const { return words_.size(); }
    const std::string& word(WordId id) const { return words_[id]; }

    // The word model's vocabulary test, asked once per word for the memo's life (the embedder
    // never changes).
    bool isDictionaryWord(WordId id, const Embedder& embedder) {
        std::int8_t& known = vocabulary_[id];
        if (known < 0) known = embedder.isDictionaryWord(words_[id]) ? 1 : 0;
        return known == 1;
    }

private:
    static void appendText(std::string& out, std::string_view text) {
        const auto length = static_cast<std::uint32_t>(text.size());
        out.append(reinterpret_cast<const char*>(&length), sizeof length);
        out.append(text);
    }

    static bool nextTextIs(std::string_view texts, std::size_t& at, std::string_view text) {
        const auto length = static_cast<std::uint32_t>(text.size());
        if (texts.size() - at < sizeof length + text.size() ||
            std::memcmp(texts.data() + at, &length, sizeof length) != 0 ||
            std::memcmp(texts.data() + at + sizeof length, text.data(), text.size()) != 0) {
            return false;
        }
        at += sizeof length + text.size();
        return true;
    }

    static std::string textsOf(const IndexedFolder& source) {
        std::string texts;
        for (const std::string* text :
             {&source.id, &source.name, &source.displayPath, &source.profile}) {
            appendText(texts, *text);
        }
        for (const std::string& keyword : source.keywords) appendText(texts, keyword);
        return texts;
    }

    static bool matches(const Folder& folder, const IndexedFolder& source) {
        std::size_t at = 0;
        for (const std::string* text :
             {&source.id, &source.name, &source.displayPath, &source.profile}) {
            if (!nextTextIs(folder.texts, at, *text)) return false;
        }
        for (const std::string& keyword : source.keywords) {
            if (!nextTextIs(folder.texts, at, keyword)) return false;
        }
        return at == folder.texts.size();
    }

    WordId intern(std::string token) {
        std::string key = wordKey(std::move(token));
        const auto it = ids_.find(key);
        if (it != ids_.end()) return it->second;
        const auto id = static_cast<WordId>(words_.size());
        words_.push_back(key);
        vocabulary_.push_back(-1);
        ids_.emplace(std::move(key), id);
        return id;
    }

    std::vector<WordId> distinctInOrder(std::string_view source) {
        std::vector<WordId> ids;
        for (std::string& token : Tokenizer::tokens(source)) {
            const WordId id = intern(std::move(token));
            if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        return ids;
    }

    Folder make(const IndexedFolder& source) {
        Folder folder;
        folder.texts = textsOf(source);
        std::size_t indexedWords = 0;
        for (const WordId id : distinctInOrder(LearnedTerms::indexed(source.profile))) {
            if (words_[id] != "contains") ++indexedWords;
        }
        folder.breadth = std::min(0.125 * static_cast<double>(indexedWords), 1.0);

        folder.words = sortedUnique(distinctInOrder(source.name + " " + source.profile));
        folder.pathAt = static_cast<std::uint32_t>(folder.words.size());
        for (const WordId id : distinctInOrder(source.displayPath)) folder.words.push_back(id);
        folder.nameAt = static_cast<std::uint32_t>(folder.words.size());
        for (const WordId id : distinctInOrder(source.name)) {
            const std::string& word = words_[id];
            if (Text::graphemeCount(word) < 3 || isAllNumeric(word)) continue;
            folder.words.push_back(routingStopwords().contains(word) ? (id | routingFlag) : id);
        }
        folder.keywordsAt = static_cast<std::uint32_t>(folder.words.size());
        for (const std::string& keyword : source.keywords) {
            const auto ids = distinctInOrder(keyword);
            folder.words.push_back(static_cast<WordId>(ids.size()));
            folder.words.insert(folder.words.end(), ids.begin(), ids.end());
        }
        return folder;
    }

    std::unordered_map<std::string, Folder> folders_;
    std::deque<Folder> extras_;       // second copies of a folder id within the current call
    std::vector<Folder*> lastOrder_;  // the memos of the last call, in candidate order
    std::uint64_t call_ = 0;
    std::unordered_map<std::string, WordId> ids_;
    std::vector<std::string> words_;
    std::vector<std::int8_t> vocabulary_;  // -1 not asked yet, 0 no, 1 yes
};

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
                                                const std::vector<IndexedFolder>& among,
                                                std::size_t limit) const {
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
    const std::vector<IndexedFolder>& among) const {
    return entries(rank(features, fileVector, among), among, among.size());
}

std::vector<LocalSuggester::Explained> LocalSuggester::entries(
    Ranking ranking, const std::vector<IndexedFolder>& among, std::size_t count) {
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
    std::vector<std::string> texts;
    texts.reserve(reasonCount);
    for (const Reason reason : std::span(reasonKinds).first(reasonCount)) {
        switch (reason) {
            case Reason::matches:
                texts.push_back(qv::ReasonTexts::matches(matched));
                break;
            case Reason::youSaid:
                texts.push_back(qv::ReasonTexts::youSaid(breakdown.keyword.value_or("")));
                break;
            case Reason::sharesWords:
                texts.emplace_back(qv::ReasonTexts::sharesWords);
                break;
            case Reason::filedRecently:
                texts.emplace_back(qv::ReasonTexts::filedRecently);
                break;
            case Reason::fileOften:
                texts.emplace_back(qv::ReasonTexts::fileOften);
                break;
            case Reason::contentFits:
                texts.emplace_back(qv::ReasonTexts::contentFits);
                break;
            case Reason::possibleMatch:
                texts.emplace_back(qv::ReasonTexts::possibleMatch);
                break;
        }
    }
    return texts;
}

LocalSuggester::Ranking LocalSuggester::rank(const FileFeatures& features,
                                             const std::optional<std::vector<float>>& givenVector,
                                             const std::vector<IndexedFolder>& among) const {
    const std::size_t n = among.size();
    if (n == 0) return {};
    const std::optional<std::vector<float>> fileVector =
        givenVector ? givenVector : embedder_->embed(features.rankingText());

    const std::lock_guard lock(memoLock_);
    FolderMemo& memo = *memo_;
    memo.beginCall(n);
    std::vector<const FolderMemo::Folder*> folders;
    folders.reserve(n);
    // Each folder's memo, and the document frequency of path words across the candidates.
    std::vector<std::uint32_t> frequency;
    for (std::size_t i = 0; i < n; ++i) {
        if (i + 2 * prefetchDistance < n)
            memo.prefetch(among[i + 2 * prefetchDistance], i + 2 * prefetchDistance, true);
        if (i + prefetchDistance < n)
            memo.prefetch(among[i + prefetchDistance], i + prefetchDistance, false);
        const FolderMemo::Folder& folder = memo.folder(among[i], i);
        folders.push_back(&folder);
        if (frequency.size() < memo.wordCount()) frequency.resize(memo.wordCount(), 0);
        for (const WordId id : folder.path()) ++frequency[id];
    }

    // The file's word sets, as marks on the dictionary's words. A file word that no folder
    // holds can match nothing; only its count matters (for the lexical overlap).
    enum : std::uint8_t { inF = 1, inD = 2, inC = 4, inN = 8, inA = 16 };
    std::vector<std::uint8_t> marks(memo.wordCount(), 0);
    const auto& routing = routingStopwords();
    std::unordered_set<std::string> fileWords, entityWords, allWords, nameWords;
    for (const std::string& token : features.tokens) fileWords.insert(wordKey(token));
    for (const std::string& entity : features.entities) {
        for (std::string& token : Tokenizer::tokens(entity))
            entityWords.insert(wordKey(std::move(token)));
    }
    allWords = fileWords;
    allWords.insert(entityWords.begin(), entityWords.end());
    for (std::string& token : Tokenizer::tokens(features.filename))
        allWords.insert(wordKey(std::move(token)));
    for (std::string& token : Tokenizer::tokens(Path::removingExtension(features.filename))) {
        nameWords.insert(wordKey(std::move(token)));
    }
    const auto mark = [&](const std::unordered_set<std::string>& words, std::uint8_t flag,
                          bool dropRouting) {
        std::size_t size = 0;
        for (const std::string& word : words) {
            if (dropRouting && routing.contains(word)) continue;
            ++size;
            if (const auto id = memo.find(word)) marks[*id] |= flag;
        }
        return size;
    };
    const std::size_t fileWordCount = mark(fileWords, inF, true);
    mark(fileWords, inC, false);
    mark(nameWords, inC, false);
    mark(nameWords, inN, false);
    mark(allWords, inA, false);

    // The rarity threshold of path words.
    const std::size_t threshold = n < 120 ? 3 : n / 40;
    for (const std::string& word : entityWords) {
        if (routing.contains(word)) continue;
        if (const auto id = memo.find(word); id && frequency[*id] <= threshold) marks[*id] |= inD;
    }

    const TimePoint now = clock_->now();
    const RankingWeights& w = weights_;
    const double weightSum = w.semantic + w.lexical + w.entity + w.recency + w.frequency;
    const double fileWordRoot = std::sqrt(static_cast<double>(fileWordCount));

    Ranking ranking;
    auto& order = ranking.order;
    order.reserve(n);
    ranking.breakdowns.resize(n);
    ranking.reasons.resize(n);
    for (std::size_t index = 0; index < n; ++index) {
        if (index + 2 * prefetchDistance < n) {
            prefetchBytes(folders[index + 2 * prefetchDistance], sizeof(FolderMemo::Folder));
        }
        if (index + prefetchDistance < n) {
            const auto& words = folders[index + prefetchDistance]->words;
            prefetchBytes(words.data(), words.size() * sizeof(WordId));
            const auto& ahead = among[index + prefetchDistance].embedding;
            if (ahead) prefetchBytes(ahead->data(), ahead->size() * sizeof(float));
        }
        const IndexedFolder& source = among[index];
        const FolderMemo::Folder& folder = *folders[index];
        Breakdown& b = ranking.breakdowns[index];
        Ranking::Reasons& kept = ranking.reasons[index];
        // Up to five reasons attach; the first two remain.
        std::array<Reason, 5> reasons{};
        std::size_t reasonCount = 0;
        const auto attach = [&](Reason kind) { reasons[reasonCount++] = kind; };
        const auto attachMatch = [&](const std::string& word) {
            kept.matched = static_cast<std::uint32_t>(ranking.matchTexts.size());
            ranking.matchTexts.push_back(capitalised(word));
            attach(Reason::matches);
        };

        // Semantic closeness, scaled down for folders described by few words.
        if (fileVector && source.embedding) {
            double c = Vector::cosine(*fileVector, *source.embedding);
            if (!(c > 0.0)) c = 0.0;
            b.semantic = folder.breadth * c;
        }

        // Shared words.
        const auto lexical = folder.lexical();
        if (fileWordCount > 0 && !lexical.empty()) {
            std::size_t shared = 0;
            for (const WordId id : lexical) shared += marks[id] & inF;
            b.lexical = static_cast<double>(shared) /
                        (std::sqrt(static_cast<double>(lexical.size())) * fileWordRoot);
        }

        // A rare entity word in the folder's path.
        std::optional<WordId> entityWord;
        for (const WordId id : folder.path()) {
            if (!(marks[id] & inD)) continue;
            if (!entityWord || frequency[id] < frequency[*entityWord]) entityWord = id;
        }
        if (entityWord) {
            b.entity = 1.0;
            attachMatch(memo.word(*entityWord));
        }

        // The folder's own name.
        std::optional<std::string> nameKeyword;
        std::size_t rareNameWords = 0;
        std::size_t telling = 0;
        for (const WordId entry : folder.names()) {
            if (frequency[entry & ~FolderMemo::routingFlag] > threshold) continue;
            ++rareNameWords;
            if (!(entry & FolderMemo::routingFlag)) ++telling;
        }
        if (telling > 0) {
            double sum = 0.0;
            for (const WordId id : folder.names()) {
                if ((id & FolderMemo::routingFlag) || frequency[id] > threshold) continue;
                if (!(marks[id] & inC)) continue;
                double adds = 0.25;
                if (!memo.isDictionaryWord(id, *embedder_)) {
                    adds = 1.0;
                } else if (marks[id] & inN) {
                    adds = 0.6;
                }
                sum += adds;
                if (adds > 0.5 && !nameKeyword) nameKeyword = memo.word(id);
            }
            b.name = std::min(sum / static_cast<double>(telling), 1.0);
        } else if (rareNameWords > 0) {
            std::size_t matched = 0;
            for (const WordId entry : folder.names()) {
                const WordId id = entry & ~FolderMemo::routingFlag;
                if (frequency[id] > threshold) continue;
                const std::string& candidate = memo.word(id);
                if (!names(candidate, nameWords)) continue;
                ++matched;
                if (!nameKeyword || candidate < *nameKeyword) nameKeyword = candidate;
            }
            b.name = 0.6 * static_cast<double>(matched) / static_cast<double>(rareNameWords);
        }
        if (nameKeyword && !entityWord) attachMatch(*nameKeyword);

        if (reasonCount == 0 && b.lexical > 0.2) attach(Reason::sharesWords);

        // A keyword the user set, all of whose words the file carries.
        const auto keywords = folder.keywords();
        for (std::size_t at = 0, k = 0; at < keywords.size(); ++k) {
            const auto words = keywords.subspan(at + 1, keywords[at]);
            at += 1 + words.size();
            if (words.empty()) continue;
            if (std::all_of(words.begin(), words.end(),
                            [&](WordId id) { return (marks[id] & inA) != 0; })) {
                b.keyword = source.keywords[k];
                break;
            }
        }

        if (source.lastFiledAt) {
            const double days =
                std::chrono::duration<double>(now - *source.lastFiledAt).count() / 86400.0;
            b.recency = std::exp(-days / 14.0);
            if (b.recency > 0.4) attach(Reason::filedRecently);
        }
        if (source.filedCount >= 1) {
            b.frequency =
                std::min(std::log(static_cast<double>(source.filedCount) + 1.0) / 3.0, 1.0);
            if (source.filedCount >= 3) attach(Reason::fileOften);
        }

        double score = (w.semantic * b.semantic + w.lexical * b.lexical +
                        w.entity * std::max(b.entity, b.name) + w.recency * b.recency +
                        w.frequency * b.frequency) /
                       weightSum;
        score = std::min(score, 1.0);
        if (b.keyword) {
            score = score * (1.0 - w.keywordFloor) + w.keywordFloor;
            std::move_backward(reasons.begin(), reasons.begin() + reasonCount,
                               reasons.begin() + reasonCount + 1);
            reasons[0] = Reason::youSaid;
            ++reasonCount;
        }
        if (reasonCount == 0)
            attach(b.semantic > 0.45 ? Reason::contentFits : Reason::possibleMatch);
        kept.count = static_cast<std::uint8_t>(std::min<std::size_t>(reasonCount, 2));
        std::copy_n(reasons.begin(), kept.count, kept.kinds.begin());
        order.push_back(
            {score, sortKey(score), static_cast<std::uint32_t>(index), b.keyword.has_value()});
    }
    memo.endCall();

    // Keyworded first, then by score, ties in the given order: a total order, so that an
    // unstable sort gives the one result (and a NaN score cannot break the sort).
    std::sort(order.begin(), order.end(), [](const Ranking::Order& a, const Ranking::Order& b) {
        if (a.keyworded != b.keyworded) return a.keyworded;
        if (a.scoreKey != b.scoreKey) return a.scoreKey > b.scoreKey;
        return a.index < b.index;
    });
    return ranking;
}

}  // namespace qv

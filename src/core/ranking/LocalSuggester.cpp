#include "ranking/LocalSuggester.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <utility>

#include "ranking/LearnedTerms.h"
#include "ranking/ReasonTexts.h"
#include "ranking/Tokenizer.h"
#include "ranking/Vector.h"
#include "support/PathString.h"
#include "support/Text.h"

namespace qv {
namespace {

using WordId = std::uint32_t;

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The form under which words are compared: canonically equivalent words are one word.
std::string wordKey(std::string word) {
    if (isAscii(word)) return word;
    return text::nfc(word);
}

std::size_t characterCount(std::string_view word) {
    return isAscii(word) ? word.size() : text::graphemeCount(word);
}

bool isAllNumeric(std::string_view word) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
    for (int32_t i = 0; i < unicode.length();) {
        const UChar32 c = unicode.char32At(i);
        if (u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) == U_NT_NONE) return false;
        i += U16_LENGTH(c);
    }
    return !word.empty();
}

// The first character of each blank-separated word upper-cased, every other character lower-cased.
std::string capitalised(std::string_view word) {
    icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(word.data(), static_cast<int32_t>(word.size())));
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
    const std::size_t length = characterCount(word);
    if (length >= 5 && word.ends_with("ies")) {
        return std::string(word.substr(0, word.size() - 3)) + "y";
    }
    if (length >= 4 && word.ends_with("s") && !word.ends_with("ss")) {
        return std::string(word.substr(0, word.size() - 1));
    }
    return std::string(word);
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
    struct NameWord {
        WordId id;
        bool routing;  // a routing stop word
    };

    struct Folder {
        std::string name;
        std::string displayPath;
        std::string profile;
        std::vector<std::string> keywords;

        double breadth = 0.0;                       // min(0.125 x distinct indexed words, 1)
        std::vector<WordId> lexicalWords;           // tokens of name, blank, profile; sorted, unique
        std::vector<WordId> pathWords;              // distinct tokens of displayPath, in order
        std::vector<NameWord> nameWords;            // name tokens of 3+ characters, not numeric
        std::vector<std::vector<WordId>> keywordWords;  // per keyword: its distinct tokens
        std::uint64_t usedInCall = 0;
    };

    // Starts one ranking: memos handed out before stay valid until the next call.
    void beginCall() {
        ++call_;
        extras_.clear();
    }

    // The memo of this folder, made afresh when it is new or its texts changed. A folder id given
    // twice in one call with different texts gets a memo of its own for the second copy.
    const Folder& folder(const IndexedFolder& source) {
        auto it = folders_.find(source.id);
        if (it != folders_.end() && it->second.name == source.name &&
            it->second.displayPath == source.displayPath && it->second.profile == source.profile &&
            it->second.keywords == source.keywords) {
            it->second.usedInCall = call_;
            return it->second;
        }
        Folder made = make(source);
        made.usedInCall = call_;
        if (it == folders_.end()) return folders_.emplace(source.id, std::move(made)).first->second;
        if (it->second.usedInCall == call_) return extras_.emplace_back(std::move(made));
        it->second = std::move(made);
        return it->second;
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

    // Keeps memory bounded when folders come and go: starts over when it holds far more
    // folders than are ranked.
    void trim(std::size_t ranked) {
        if (folders_.size() > 2 * ranked + 1024) *this = FolderMemo();
        extras_.clear();
    }

private:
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
        folder.name = source.name;
        folder.displayPath = source.displayPath;
        folder.profile = source.profile;
        folder.keywords = source.keywords;
        std::size_t indexedWords = 0;
        for (const WordId id : distinctInOrder(LearnedTerms::indexed(source.profile))) {
            if (words_[id] != "contains") ++indexedWords;
        }
        folder.breadth = std::min(0.125 * static_cast<double>(indexedWords), 1.0);
        folder.lexicalWords = sortedUnique(distinctInOrder(source.name + " " + source.profile));
        folder.pathWords = distinctInOrder(source.displayPath);
        for (const WordId id : distinctInOrder(source.name)) {
            const std::string& word = words_[id];
            if (characterCount(word) < 3 || isAllNumeric(word)) continue;
            folder.nameWords.push_back({id, routingStopwords().contains(word)});
        }
        for (const std::string& keyword : source.keywords) {
            folder.keywordWords.push_back(distinctInOrder(keyword));
        }
        return folder;
    }

    std::unordered_map<std::string, Folder> folders_;
    std::deque<Folder> extras_;  // second copies of a folder id within the current call
    std::uint64_t call_ = 0;
    std::unordered_map<std::string, WordId> ids_;
    std::vector<std::string> words_;
    std::vector<std::int8_t> vocabulary_;  // -1 not asked yet, 0 no, 1 yes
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
    std::vector<Explained> explained = explain(features, fileVector, among);
    std::vector<Suggestion> suggestions;
    const std::size_t count = std::min(limit, explained.size());
    suggestions.reserve(count);
    for (std::size_t i = 0; i < count; ++i) suggestions.push_back(std::move(explained[i].suggestion));
    return suggestions;
}

bool LocalSuggester::names(std::string_view word, const std::unordered_set<std::string>& words) {
    if (words.contains(std::string(word))) return true;
    const std::string wanted = singular(word);
    return std::any_of(words.begin(), words.end(),
                       [&](const std::string& member) { return singular(member) == wanted; });
}

std::vector<LocalSuggester::Explained> LocalSuggester::explain(
    const FileFeatures& features, const std::optional<std::vector<float>>& givenVector,
    const std::vector<IndexedFolder>& among) const {
    const std::size_t n = among.size();
    if (n == 0) return {};
    const std::optional<std::vector<float>> fileVector =
        givenVector ? givenVector : embedder_->embed(features.rankingText());

    const std::lock_guard lock(memoLock_);
    FolderMemo& memo = *memo_;
    memo.beginCall();
    std::vector<const FolderMemo::Folder*> folders;
    folders.reserve(n);
    for (const IndexedFolder& folder : among) folders.push_back(&memo.folder(folder));

    // The file's word sets, as marks on the dictionary's words. A file word that no folder
    // holds can match nothing; only its count matters (for the lexical overlap).
    enum : std::uint8_t { inF = 1, inD = 2, inC = 4, inN = 8, inA = 16 };
    std::vector<std::uint8_t> marks(memo.wordCount(), 0);
    const auto& routing = routingStopwords();
    std::unordered_set<std::string> fileWords, entityWords, allWords, nameWords;
    for (const std::string& token : features.tokens) fileWords.insert(wordKey(token));
    for (const std::string& entity : features.entities) {
        for (std::string& token : Tokenizer::tokens(entity)) entityWords.insert(wordKey(std::move(token)));
    }
    allWords = fileWords;
    allWords.insert(entityWords.begin(), entityWords.end());
    for (std::string& token : Tokenizer::tokens(features.filename)) allWords.insert(wordKey(std::move(token)));
    for (std::string& token : Tokenizer::tokens(path::removingExtension(features.filename))) {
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

    // Document frequency of path words across the candidates, and the rarity threshold.
    std::vector<std::uint32_t> frequency(memo.wordCount(), 0);
    for (const auto* folder : folders) {
        for (const WordId id : folder->pathWords) ++frequency[id];
    }
    const std::size_t threshold = n < 120 ? 3 : n / 40;
    for (const std::string& word : entityWords) {
        if (routing.contains(word)) continue;
        if (const auto id = memo.find(word); id && frequency[*id] <= threshold) marks[*id] |= inD;
    }

    const TimePoint now = clock_->now();
    const RankingWeights& w = weights_;
    const double weightSum = w.semantic + w.lexical + w.entity + w.recency + w.frequency;

    struct Scored {
        std::size_t index;
        double score;
        bool keyworded;
        std::vector<std::string> reasons;
        Breakdown breakdown;
    };
    std::vector<Scored> scored;
    scored.reserve(n);
    for (std::size_t index = 0; index < n; ++index) {
        const IndexedFolder& source = among[index];
        const FolderMemo::Folder& folder = *folders[index];
        Breakdown b;
        std::vector<std::string> reasons;

        // Semantic closeness, scaled down for folders described by few words.
        if (fileVector && source.embedding) {
            double c = Vector::cosine(*fileVector, *source.embedding);
            if (!(c > 0.0)) c = 0.0;
            b.semantic = folder.breadth * c;
        }

        // Shared words.
        if (fileWordCount > 0 && !folder.lexicalWords.empty()) {
            std::size_t shared = 0;
            for (const WordId id : folder.lexicalWords) shared += (marks[id] & inF) ? 1 : 0;
            b.lexical = static_cast<double>(shared) /
                        (std::sqrt(static_cast<double>(folder.lexicalWords.size())) *
                         std::sqrt(static_cast<double>(fileWordCount)));
        }

        // A rare entity word in the folder's path.
        std::optional<WordId> entityWord;
        for (const WordId id : folder.pathWords) {
            if (!(marks[id] & inD)) continue;
            if (!entityWord || frequency[id] < frequency[*entityWord]) entityWord = id;
        }
        if (entityWord) {
            b.entity = 1.0;
            reasons.push_back(reasons::matches(capitalised(memo.word(*entityWord))));
        }

        // The folder's own name.
        std::optional<std::string> nameKeyword;
        std::size_t rareNameWords = 0;
        std::size_t telling = 0;
        for (const auto& word : folder.nameWords) {
            if (frequency[word.id] > threshold) continue;
            ++rareNameWords;
            if (!word.routing) ++telling;
        }
        if (telling > 0) {
            double sum = 0.0;
            for (const auto& word : folder.nameWords) {
                if (frequency[word.id] > threshold || word.routing) continue;
                if (!(marks[word.id] & inC)) continue;
                double adds = 0.25;
                if (!memo.isDictionaryWord(word.id, *embedder_)) {
                    adds = 1.0;
                } else if (marks[word.id] & inN) {
                    adds = 0.6;
                }
                sum += adds;
                if (adds > 0.5 && !nameKeyword) nameKeyword = memo.word(word.id);
            }
            b.name = std::min(sum / static_cast<double>(telling), 1.0);
        } else if (rareNameWords > 0) {
            std::size_t matched = 0;
            for (const auto& word : folder.nameWords) {
                if (frequency[word.id] > threshold) continue;
                if (!names(memo.word(word.id), nameWords)) continue;
                ++matched;
                const std::string& candidate = memo.word(word.id);
                if (!nameKeyword || candidate < *nameKeyword) nameKeyword = candidate;
            }
            b.name = 0.6 * static_cast<double>(matched) / static_cast<double>(rareNameWords);
        }
        if (nameKeyword && !entityWord) reasons.push_back(reasons::matches(capitalised(*nameKeyword)));

        if (reasons.empty() && b.lexical > 0.2) reasons.emplace_back(reasons::sharesWords);

        // A keyword the user set, all of whose words the file carries.
        for (std::size_t k = 0; k < folder.keywordWords.size(); ++k) {
            const auto& words = folder.keywordWords[k];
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
            if (b.recency > 0.4) reasons.emplace_back(reasons::filedRecently);
        }
        if (source.filedCount >= 1) {
            b.frequency =
                std::min(std::log(static_cast<double>(source.filedCount) + 1.0) / 3.0, 1.0);
            if (source.filedCount >= 3) reasons.emplace_back(reasons::fileOften);
        }

        double score = (w.semantic * b.semantic + w.lexical * b.lexical +
                        w.entity * std::max(b.entity, b.name) + w.recency * b.recency +
                        w.frequency * b.frequency) /
                       weightSum;
        score = std::min(score, 1.0);
        if (b.keyword) {
            score = score * (1.0 - w.keywordFloor) + w.keywordFloor;
            reasons.insert(reasons.begin(), reasons::youSaid(*b.keyword));
        }
        if (reasons.empty()) {
            reasons.emplace_back(b.semantic > 0.45 ? reasons::contentFits : reasons::possibleMatch);
        }
        if (reasons.size() > 2) reasons.resize(2);
        const bool keyworded = b.keyword.has_value();
        scored.push_back({index, score, keyworded, std::move(reasons), std::move(b)});
    }
    memo.trim(n);

    std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
        if (a.keyworded != b.keyworded) return a.keyworded;
        return a.score > b.score;
    });
    std::vector<Explained> result;
    result.reserve(n);
    for (Scored& entry : scored) {
        result.push_back({Suggestion{among[entry.index], entry.score, std::move(entry.reasons)},
                          std::move(entry.breakdown)});
    }
    return result;
}

const std::unordered_set<std::string>& LocalSuggester::routingStopwords() {
    static const std::unordered_set<std::string> words{
        "the", "and", "for", "of", "to", "in", "on", "with", "from", "a", "an", "at", "by", "or",
        "is", "are", "this", "that", "your", "our", "new", "old", "document", "documents", "doc",
        "docs", "file", "files", "scan", "scanned", "page", "pages", "letter", "letters", "form",
        "forms", "report", "reports", "summary", "notice", "memo", "note", "notes", "copy",
        "cover", "attachment", "attachments", "image", "images", "photo", "photos", "pic", "pics",
        "pdf", "invoice", "invoices", "statement", "statements", "receipt", "receipts", "quote",
        "quotes", "quotation", "estimate", "estimates", "order", "orders", "payment", "payments",
        "account", "accounts", "tax", "bas", "gst", "financial", "finance", "fy", "annual",
        "quarterly", "monthly", "weekly", "budget", "expenses", "contract", "contracts",
        "agreement", "agreements", "deed", "deeds", "policy", "policies", "certificate",
        "certificates", "application", "applications", "proposal", "proposals", "final", "draft",
        "signed", "unsigned", "updated", "revised", "amended", "version", "current", "latest",
        "approved", "confirmed", "info", "information", "registered", "completed", "complete",
        "lot", "package", "packages", "estate", "flyer", "flyers", "brochure", "plan", "plans",
        "stage", "home", "homes", "house", "land", "purchase", "living", "range", "property",
        "properties", "rental", "rentals", "guarantee", "appraisal", "appraisals", "investment",
        "consulting", "development", "developments", "builder", "builders", "townhouse",
        "townhouses", "duplex", "villa", "unit", "units", "apartment", "apartments", "residence",
        "residential", "co", "group", "vic", "nsw", "qld", "sa", "wa", "act", "tas", "nt",
        "australia"};
    return words;
}

const std::unordered_set<std::string>& LocalSuggester::fillerWords() {
    static const std::unordered_set<std::string> words{
        "the", "and", "for", "with", "from", "this", "that", "these", "those", "have", "has",
        "had", "are", "was", "were", "been", "being", "will", "would", "could", "should", "can",
        "may", "might", "must", "shall", "not", "nor", "but", "any", "all", "some", "each",
        "both", "few", "more", "most", "other", "such", "only", "own", "same", "than", "too",
        "very", "just", "now", "then", "when", "where", "while", "here", "there", "about", "into",
        "onto", "upon", "over", "under", "above", "below", "after", "before", "between",
        "through", "during", "again", "once", "off", "out", "per", "via", "also", "like", "need",
        "want", "your", "their", "our", "its", "his", "her", "you", "they", "them", "who", "whom",
        "whose", "which", "what", "why", "how", "get", "got", "make", "made", "use", "used",
        "using", "new", "old", "way", "ways", "day", "days", "time", "times", "year", "years",
        "one", "two", "three", "four", "five", "first", "second", "third", "last", "next", "good",
        "great", "best", "better", "well", "see", "seen", "look", "come", "take", "give", "put",
        "set", "goes", "future", "area", "areas", "space", "spaces", "experience", "proud",
        "feature", "features", "featuring", "introduction", "include", "includes", "including",
        "included", "provide", "provides", "provided", "providing", "available", "offer",
        "offers", "offered", "offering", "option", "options", "quality", "service", "services",
        "solution", "solutions", "benefit", "benefits", "value", "values", "every", "everything",
        "total", "overall", "various", "multiple", "single", "across", "within", "without",
        "around", "along", "among", "based", "designed", "design", "built", "creating", "create",
        "created", "making", "ensure", "help", "helps", "support", "world", "people", "life",
        "style", "modern", "premium", "ideal", "perfect", "unique", "special", "leading",
        "trusted", "proven", "smart", "easy", "simple", "fast", "strong", "high", "low", "long",
        "short", "large", "small", "full", "part", "parts", "section", "item", "items",
        "eliminating", "alter", "rating", "name", "names", "mail", "email", "address",
        "addresses", "detail", "details", "mobile", "phone", "deposit", "throughout", "purchaser",
        "purchasers", "vendor", "signature", "signed", "dated", "amount", "price", "prices",
        "schedule", "schedules", "party", "parties", "clause", "expression", "postcode",
        "surname", "middle", "entity", "agent", "agents", "applicable", "guarantor", "guarantors",
        "holding", "borrowings", "issued", "enter", "please", "sales"};
    return words;
}

}  // namespace qv

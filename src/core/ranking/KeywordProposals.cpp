/*
 * Finds the words that a user's filings tie to one folder. `words` picks the eligible words of one
 * document, `filings` turns stored records into pairs of folder and words, and `candidates` counts
 * those words per folder, tests each one and sorts what is left. Counting and comparing use the
 * NFC form of a word, while the spelling met first is kept for the proposal and its declined key.
 * Apart from constant word lists no state is kept between calls.
 */
#include "ranking/KeywordProposals.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>

#include "support/Path.h"
#include "support/Text.h"
#include "text/Tokenizer.h"
#include "text/WordLists.h"

namespace qv {
namespace {

// True when some user-perceived character of the word starts with an Alphabetic scalar.
bool holdsLetter(const icu::UnicodeString& word) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without a break iterator the word counts as holding no letter, so `isEligible` turns it
    // down.
    if (U_FAILURE(status)) return false;
    characters->setText(word);
    // The last boundary equals the length, which ends the loop before `next` can return its
    // negative end marker. An empty word ends it at once.
    for (int32_t start = characters->first(); start < word.length(); start = characters->next()) {
        if (u_hasBinaryProperty(word.char32At(start), UCHAR_ALPHABETIC)) return true;
    }
    return false;
}

bool holdsDecimalDigit(const icu::UnicodeString& word) {
    // Steps by whole code points, so a surrogate pair is read as one character. The category test
    // covers the decimal digits of every script, not only 0 to 9.
    for (int32_t at = 0; at < word.length(); at = word.moveIndex32(at, 1)) {
        if (u_charType(word.char32At(at)) == U_DECIMAL_DIGIT_NUMBER) return true;
    }
    return false;
}

// Applied in `words` and again in `candidates`, because `filings` passes stored word sets on
// without filtering them.
bool isEligible(const std::string& word) {
    if (Text::graphemeCount(word) < 3) return false;
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(word);
    if (!holdsLetter(unicode) || holdsDecimalDigit(unicode)) return false;
    return !KeywordProposals::noise().contains(word) &&
           !WordLists::routingStopwords().contains(word) &&
           !WordLists::fillerWords().contains(word);
}

// Count of filings of one word into each folder, folders in the order first met.
struct WordCounts {
    std::vector<std::pair<std::string, std::int64_t>> perFolder;
    std::string written;  // the word as first met in a filing

    // Adds one filing. `candidates` calls this at most once per word and filing, which makes the
    // counts numbers of filings rather than of occurrences.
    void add(const std::string& folderID) {
        for (auto& [folder, count] : perFolder) {
            if (folder == folderID) {
                ++count;
                return;
            }
        }
        perFolder.emplace_back(folderID, 1);
    }
};

}  // namespace

std::string KeywordProposal::key() const {
    return folderID + "|" + word;
}

namespace KeywordProposals {

const std::unordered_set<std::string>& noise() {
    // A function-local static is made once, under the compiler's own once-only guard.
    static const std::unordered_set<std::string> words = [] {
        std::unordered_set<std::string> made{
            "chatgpt",   "chat",   "gpt",      "screenshot", "screen",   "shot",    "image",
            "img",       "photo",  "picture",  "scan",       "untitled", "copy",    "download",
            "downloads", "export", "exported", "generated",  "generate", "texture", "final",
            "edit",      "am",     "pm",       "mon",        "tue",      "wed",     "thu",
            "fri",       "sat",    "sun"};
        made.insert(WordLists::monthWords().begin(), WordLists::monthWords().end());
        return made;
    }();
    return words;
}

std::set<std::string> words(std::string_view filename, const std::vector<std::string>& content) {
    std::vector<std::string> candidates = Tokenizer::tokens(Path::removingExtension(filename));
    candidates.insert(candidates.end(), content.begin(), content.end());
    std::set<std::string> eligible;
    for (const std::string& word : candidates) {
        // Eligibility is judged on the word as given, and only then is it normalised; equivalent
        // spellings merge in the set.
        if (isEligible(word)) eligible.insert(Text::nfc(word));
    }
    return eligible;
}

std::vector<Filing> filings(const std::vector<Store::FilingWords>& stored) {
    std::vector<Filing> result;
    result.reserve(stored.size());
    for (const Store::FilingWords& filing : stored) {
        // Only a filing with no stored set falls back on its file name; a stored set that is empty
        // stays empty.
        result.emplace_back(filing.folderID,
                            filing.words ? *filing.words : words(filing.sourceName, {}));
    }
    return result;
}

std::vector<KeywordProposal> candidates(
    const std::vector<Filing>& from,
    const std::unordered_map<std::string, std::vector<std::string>>& keywords,
    const std::unordered_set<std::string>& declined,
    const std::function<bool(const std::string&)>& isDictionaryWord) {
    // Canonically equivalent spellings of a word count as one word.
    std::unordered_map<std::string, WordCounts> counts;
    std::vector<std::set<std::string>> normalisedFilings;
    normalisedFilings.reserve(from.size());
    for (const auto& [folderID, filingWords] : from) {
        std::set<std::string> normalised;
        for (const std::string& word : filingWords) {
            const std::string key = Text::nfc(word);
            // A filing may hold two equivalent spellings, such as é as one code point and as e
            // plus an accent. Only the first counts, or one filing would add 2.
            if (!normalised.insert(key).second) continue;
            WordCounts& wordCounts = counts[key];
            // `perFolder` is empty only the first time the word is met, so `written` is set once,
            // and this must come before `add`.
            if (wordCounts.perFolder.empty()) wordCounts.written = word;
            wordCounts.add(folderID);
        }
        // Pushed for each filing, even one without words, so that index i here matches `from[i]`
        // in the test for missed filings.
        normalisedFilings.push_back(std::move(normalised));
    }

    std::unordered_map<std::string, std::unordered_set<std::string>> keywordTokens;
    for (const auto& [folderID, texts] : keywords) {
        auto& tokens = keywordTokens[folderID];
        for (const std::string& keyword : texts) {
            // Keywords are split into tokens, so one of several words covers each of those words
            // on its own.
            for (std::string& token : Tokenizer::tokens(keyword)) tokens.insert(Text::nfc(token));
        }
    }
    const std::unordered_set<std::string> noKeywords;

    struct Ranked {
        KeywordProposal proposal;
        bool dictionary = false;
        std::string order;  // the word in canonical form
    };
    std::vector<Ranked> ranked;
    for (const auto& [word, wordCounts] : counts) {
        std::int64_t total = 0;
        const std::pair<std::string, std::int64_t>* best = nullptr;
        for (const auto& entry : wordCounts.perFolder) {
            total += entry.second;
            if (!best || entry.second > best->second) best = &entry;
        }
        // `best` is never null: an entry of `counts` gets its first folder as soon as it is made.
        // On equal counts the folder met first stays, but a tied word has at most half the filings
        // and fails the share test.
        const auto& [bestFolder, bestCount] = *best;
        if (bestCount < minFilings) continue;
        // 4 filings out of 5 give 0.8 and pass; 3 out of 4 give 0.75 and do not.
        if (static_cast<double>(bestCount) / static_cast<double>(total) < minShare) continue;
        if (!isEligible(wordCounts.written)) continue;
        KeywordProposal proposal{bestFolder, wordCounts.written, bestCount, total};
        // The key holds the spelling in `written`, so a declined proposal is recognised only under
        // that same spelling.
        if (declined.contains(proposal.key())) continue;
        const auto found = keywordTokens.find(bestFolder);
        const auto& tokens = found == keywordTokens.end() ? noKeywords : found->second;
        if (tokens.contains(word)) continue;
        // Only worth proposing when the keywords already set would have missed a filing of it.
        bool missed = false;
        // If the folder's keyword is "acme" and its filings hold {acme, lease} and {lease, rent},
        // the second has no keyword, so "lease" goes on. Had each filing with "lease" also held
        // "acme", it would be dropped. A folder without keywords misses its first such filing.
        for (std::size_t i = 0; i < from.size() && !missed; ++i) {
            const std::set<std::string>& filing = normalisedFilings[i];
            if (from[i].first != bestFolder || !filing.contains(word)) continue;
            missed = std::none_of(filing.begin(), filing.end(),
                                  [&](const std::string& other) { return tokens.contains(other); });
        }
        if (!missed) continue;
        // Asked before the next line moves `proposal` away, since the call reads its word.
        const bool dictionary = isDictionaryWord(proposal.word);
        ranked.push_back({std::move(proposal), dictionary, word});
    }

    // `counts` is walked in no defined order, so the sort alone fixes the result. The last
    // comparison uses the map's unique key, which leaves no ties.
    std::sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) {
        if (a.proposal.filings != b.proposal.filings) {
            return a.proposal.filings > b.proposal.filings;
        }
        if (a.dictionary != b.dictionary) return !a.dictionary;
        return a.order < b.order;  // UTF-8 byte order is code-point order
    });
    std::vector<KeywordProposal> proposals;
    proposals.reserve(ranked.size());
    for (Ranked& entry : ranked) proposals.push_back(std::move(entry.proposal));
    return proposals;
}

}  // namespace KeywordProposals

}  // namespace qv

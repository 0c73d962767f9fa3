#pragma once
// Words that the user's own filings tie to one folder, offered to the user as the folder's
// keywords: a word met in several filings, nearly always filed into the same folder, not already
// covered by the folder's keywords and not declined. Also the rule for which words of a filed
// document count for this purpose.
//
// Pure functions, safe from any thread; nothing fails, empty inputs give empty results.

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "storage/Store.h"

namespace qv {

struct KeywordProposal {
    std::string folderID;      // the folder the word belongs to
    std::string word;          // as written in the filings' word sets
    std::int64_t filings = 0;  // filings holding the word that went into that folder
    std::int64_t outOf = 0;    // filings, into any folder, that held the word

    // folderID, "|", word: the key under which a declined proposal is remembered.
    std::string key() const;
    bool operator==(const KeywordProposal&) const = default;
};

namespace KeywordProposals {

// The least number of filings of the word into its folder.
inline constexpr std::int64_t minFilings = 3;
// The least share of the word's filings that went into that folder.
inline constexpr double minShare = 0.8;

// The 55 lower-case words that are never proposed.
const std::unordered_set<std::string>& noise();

// One filing: the destination folder's id and the set of words of the document filed there.
using Filing = std::pair<std::string, std::set<std::string>>;

// The eligible words of a filed document: the tokens of `filename` without its last extension,
// then the content words unchanged (neither split nor lower-cased), keeping words of at least
// 3 characters that hold a letter and no decimal digit and are not noise, routing stop words or
// filler words (compared exactly, letter case included).
std::set<std::string> words(std::string_view filename, const std::vector<std::string>& content);

// The filings as `candidates` takes them, in the given order: each with its stored words, or,
// for a filing stored without words, the eligible words of its file name (`words`).
std::vector<Filing> filings(const std::vector<Store::FilingWords>& stored);

// Proposals from the filings, best first: more filings first, then words outside the dictionary
// before dictionary words, then by word in code-point order. `keywords` maps a folder id to the
// keyword texts the user set for it; `declined` holds declined keys; `isDictionaryWord` is asked
// once for each word that becomes a proposal.
std::vector<KeywordProposal> candidates(
    const std::vector<Filing>& from,
    const std::unordered_map<std::string, std::vector<std::string>>& keywords,
    const std::unordered_set<std::string>& declined,
    const std::function<bool(const std::string&)>& isDictionaryWord);

}  // namespace KeywordProposals

}  // namespace qv

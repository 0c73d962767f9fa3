/*
 * Picks the words of a filed document that tell its folder apart and writes them into the folder's
 * profile. `countedTerms` gathers words from the name, the features and the extra terms, filters
 * them through `counts` and tallies them in a vector, with a map from term to position. `lesson`
 * then measures how many profiles hold each term, drops the common ones, sorts and cuts the rest,
 * and embeds the resulting profile. The counts must come first, since only counted terms are
 * looked up in the index.
 */
#include "ranking/FilingLearning.h"

#include <unicode/uchar.h>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "model/LearnedTerms.h"
#include "text/Tokenizer.h"
#include "text/WordLists.h"
#include "support/CodePoints.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::FilingLearning {
namespace {

// True when every character of the word is an upper-case letter; a combining mark goes with
// the letter before it.
bool isAllCapitals(std::string_view word) {
    // `first` stays true until a capital is accepted, so an empty word gives false and a leading
    // mark has to pass the capital test itself. Digits fail that test: "W2" is not all capitals.
    bool first = true;
    for (std::size_t at = 0; at < word.size();) {
        const Text::CodePoint point = Text::codePointAt(word, at);
        at = point.end;
        if (point.value < 0) return false;
        const bool mark = (U_GET_GC_MASK(point.value) & U_GC_M_MASK) != 0;
        if (mark && !first) continue;
        if (!u_hasBinaryProperty(point.value, UCHAR_UPPERCASE)) return false;
        first = false;
    }
    return !first;
}

// A run of five or more ASCII digits: an invoice or account number, not a year.
bool holdsLongNumber(std::string_view term) {
    std::size_t run = 0;
    for (const char c : term) {
        // Any other character restarts the run: "2024" reaches 4 and passes, "12345" reaches 5,
        // and "123-45" gets no further than 3.
        run = (c >= '0' && c <= '9') ? run + 1 : 0;
        if (run >= 5) return true;
    }
    return false;
}

// The words of the name written in 2 to 4 capitals (an abbreviation such as "IRS"), lower-cased.
std::unordered_set<std::string> shortCapitals(std::string_view base) {
    std::unordered_set<std::string> kept;
    for (const std::string& word : Tokenizer::split(base)) {
        // Counted in graphemes, so a capital with a separate combining accent is one character.
        // "NASA" is kept; "A" and "NAFTA" are not.
        const std::size_t length = Text::graphemeCount(word);
        if (length >= 2 && length <= 4 && isAllCapitals(word)) kept.insert(Text::lowercased(word));
    }
    return kept;
}

bool counts(const std::string& term, const std::unordered_set<std::string>& shortKept) {
    // `shortKept` lifts only the length rule; the word lists and the digit rule below still apply
    // to a kept abbreviation.
    if (Text::graphemeCount(term) < shortestTerm && !shortKept.contains(term)) return false;
    if (WordLists::routingStopwords().contains(term) || WordLists::fillerWords().contains(term))
        return false;
    return !holdsLongNumber(term);
}

// For each term, the number of non-empty profiles of the index whose tokens hold it.
std::unordered_map<std::string, std::size_t> documentFrequency(
    const std::vector<TermCount>& counted, FolderList index) {
    std::unordered_map<std::string, std::size_t> frequency;
    // Seeding each counted term with 0 limits the tally to these terms, and lets `lesson` use `at`
    // even for a term found in no profile.
    for (const TermCount& entry : counted) frequency.emplace(entry.term, 0);
    for (const IndexedFolder& folder : index) {
        if (folder.profile.empty()) continue;
        // `tokens` gives each token once, so a profile counts once per term.
        for (const std::string& token : Tokenizer::tokens(folder.profile)) {
            if (const auto found = frequency.find(token); found != frequency.end()) ++found->second;
        }
    }
    return frequency;
}

}  // namespace

// The folder is taken by value, so the caller's own stays as it was. The vector is replaced even
// when the lesson has none, so an old vector never stays beside the new profile.
IndexedFolder Lesson::appliedTo(IndexedFolder folder) const {
    folder.profile = profile;
    folder.embedding = embedding;
    return folder;
}

std::vector<TermCount> countedTerms(std::string_view name, const FileFeatures* features,
                                    const std::vector<std::string>& extraTerms) {
    const std::string base = Path::removingExtension(name);

    std::vector<std::string> terms = Tokenizer::tokens(base);
    if (features != nullptr) {
        for (const std::string& entity : features->entities) {
            const auto entityTokens = Tokenizer::tokens(entity);
            terms.insert(terms.end(), entityTokens.begin(), entityTokens.end());
        }
        terms.insert(terms.end(), features->tokens.begin(), features->tokens.end());
    }
    terms.insert(terms.end(), extraTerms.begin(), extraTerms.end());

    // Read from the name as written, because capitals can only be told before lower-casing.
    const std::unordered_set<std::string> shortKept = shortCapitals(base);
    std::vector<TermCount> counted;
    std::unordered_map<std::string, std::size_t> position;
    for (const std::string& term : terms) {
        if (!counts(term, shortKept)) continue;
        // The map holds positions, which stay valid when `counted` reallocates. `emplace` leaves a
        // known term's position alone; a new term enters with 0 and the shared increment makes it
        // 1.
        const auto [at, isNew] = position.emplace(term, counted.size());
        if (isNew) counted.push_back({term, 0});
        ++counted[at->second].count;
    }
    return counted;
}

std::size_t rarityLimit(std::size_t folderCount) {
    // The two rules meet without a jump: 199 folders give 5, 200 give 200 / 40 = 5, and 439 give
    // 10 by whole division.
    return folderCount < largeIndexFolders ? smallIndexRarityLimit : folderCount / rarityDivisor;
}

std::optional<Lesson> lesson(const std::vector<TermCount>& counted, std::string_view profile,
                             FolderList index, const Embedder& embedder) {
    if (counted.empty()) return std::nullopt;
    const auto frequency = documentFrequency(counted, index);
    // The limit follows the full index size, empty profiles included, although those add nothing
    // to the frequencies.
    const std::size_t limit = rarityLimit(index.size());

    std::vector<TermCount> rare;
    for (const TermCount& entry : counted) {
        // The limit is inclusive: with 100 folders, a term in 5 profiles stays and one in 6 goes.
        if (frequency.at(entry.term) <= limit) rare.push_back(entry);
    }
    // Equal counts need the text order because `std::sort` is not stable: lease 2, acme 2, invoice
    // 3 becomes invoice, acme, lease. The cut below relies on this order to drop the least
    // frequent terms.
    std::sort(rare.begin(), rare.end(), [](const TermCount& a, const TermCount& b) {
        return a.count != b.count ? a.count > b.count : a.term < b.term;
    });
    if (rare.size() > mostTermsPerFiling) rare.resize(mostTermsPerFiling);
    if (rare.empty()) return std::nullopt;

    Lesson result;
    // Empties the strings in `rare`, which is not read again; the profile is built from
    // `result.terms`.
    for (TermCount& entry : rare) result.terms.push_back(std::move(entry.term));
    result.profile = LearnedTerms::adding(Text::joined(result.terms, " "), profile);
    result.embedding = embedder.embed(result.profile);
    return result;
}

std::optional<Lesson> learnFromFiling(const IndexedFolder& folder, const FileFeatures* features,
                                      std::string_view name,
                                      const std::vector<std::string>& extraTerms, FolderList index,
                                      const Embedder& embedder) {
    return lesson(countedTerms(name, features, extraTerms), folder.profile, index, embedder);
}

}  // namespace qv::FilingLearning

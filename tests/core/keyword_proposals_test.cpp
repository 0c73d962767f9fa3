// Keyword proposals: which words of a filed document count, and which words the filings tie to
// one folder strongly enough to offer as its keywords.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ranking/KeywordProposals.h"

namespace qv {
namespace {

using Filing = KeywordProposals::Filing;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The words are a set, so one filing holds a word at most once and `times` is directly the number
// of filings counted for each of them. `times` must not be negative, as the cast would turn it
// into a huge size.
std::vector<Filing> repeat(const std::string& folderID, const std::set<std::string>& words,
                           int times) {
    return std::vector<Filing>(static_cast<std::size_t>(times), Filing{folderID, words});
}

// Keeps the parts in the order given and copies them, because an initializer_list only gives read
// access to its elements.
std::vector<Filing> concat(std::initializer_list<std::vector<Filing>> parts) {
    std::vector<Filing> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Runs the proposals with a dictionary that knows no word, so words with equal filing counts fall
// back to text order. Keywords are keyed by folder ID, while a declined entry is one string made
// of folder ID, a bar and the word, such as "/F|harbour".
std::vector<KeywordProposal> propose(
    const std::vector<Filing>& filings,
    const std::unordered_map<std::string, std::vector<std::string>>& keywords = {},
    const std::unordered_set<std::string>& declined = {}) {
    return KeywordProposals::candidates(filings, keywords, declined,
                                        [](const std::string&) { return false; });
}

TEST(KeywordProposalWords, FileNameTokensAndContentWordsKeepOnlyEligibleWords) {
    struct Case {
        std::string filename;
        std::vector<std::string> content;
        std::set<std::string> expected;
    };
    // Words from the file name come out in lower case, while content words keep their own case.
    // Two content spellings that differ only in case yield one word: INVOICE and invoice give
    // INVOICE. In the "q3 10k 2024 ab.pdf" row the name gives nothing, because words with a digit
    // and two-letter words are dropped, yet x-ray and 日本語 stay.
    const std::vector<Case> cases = {
        {"Dentist_2024-Acme.pdf", {}, {"dentist", "acme"}},
        {"Report_2024-Acme.pdf", {}, {"acme"}},  // report says nothing about where it goes
        {"x.pdf", {"INVOICE", "invoice", "Harbour"}, {"INVOICE", "Harbour"}},
        {"q3 10k 2024 ab.pdf", {"v2", "Q3", "x-ray", "日本語"}, {"x-ray", "日本語"}},
        {"Screenshot March copy.png", {"march", "final"}, {}},
        {"archive.tar.gz", {}, {"archive", "tar"}},  // only the last extension goes
        {"café.pdf", {"---", "42"}, {"café"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filename);
        EXPECT_EQ(KeywordProposals::words(c.filename, c.content), c.expected);
    }
}

TEST(KeywordProposalWords, AFilingStoredWithoutWordsTakesTheWordsOfItsFileName) {
    // A stored set is taken as it is, even where the file name would give other words. Only a
    // missing set falls back to the name, so the two "/F" filings of the same file end up with
    // different words. Order is kept and equal folders are not merged.
    const std::vector<Store::FilingWords> stored = {
        {"/F", "Dentist_2024-Acme.pdf", std::set<std::string>{"acme", "alpha", "zeta"}},
        {"/G", "dentist.pdf", std::nullopt},
        {"/F", "Dentist_2024-Acme.pdf", std::nullopt},
        {"/H", "Dentist_2024-Acme.pdf", std::set<std::string>{}},  // stored empty: no fallback
    };
    EXPECT_THAT(KeywordProposals::filings(stored),
                ElementsAre(Filing{"/F", {"acme", "alpha", "zeta"}}, Filing{"/G", {"dentist"}},
                            Filing{"/F", {"acme", "dentist"}}, Filing{"/H", {}}));
}

TEST(KeywordProposalWords, TheNoiseSetHoldsItsFiftyFiveWords) {
    // The size shows that a word was added or dropped; the samples below would show some of the
    // swaps that leave the size alone.
    EXPECT_EQ(KeywordProposals::noise().size(), 55u);
    for (const char* word : {"chatgpt", "sept", "wed", "am", "texture"}) {
        EXPECT_TRUE(KeywordProposals::noise().contains(word)) << word;
    }
}

TEST(KeywordProposals, AWordNeedsThreeFilingsIntoOneFolder) {
    // The two numbers of a proposal are the filings of the word into this folder and its filings
    // into all folders, here 3 of 3.
    EXPECT_THAT(propose(repeat("/F", {"harbour"}, 3)),
                ElementsAre(KeywordProposal{"/F", "harbour", 3, 3}));
    EXPECT_THAT(propose(repeat("/F", {"harbour"}, 2)), IsEmpty());
}

TEST(KeywordProposals, AWordNeedsFourFifthsOfItsFilingsInThatFolder) {
    // 4 of 5 is exactly 0.8 and still passes, so the limit is inclusive. Below, 3 of 4 is 0.75 and
    // fails, although three filings are enough by count.
    EXPECT_THAT(propose(concat({repeat("/F", {"harbour"}, 4), repeat("/G", {"harbour"}, 1)})),
                ElementsAre(KeywordProposal{"/F", "harbour", 4, 5}));
    EXPECT_THAT(propose(concat({repeat("/F", {"harbour"}, 3), repeat("/G", {"harbour"}, 1)})),
                IsEmpty());
}

TEST(KeywordProposals, IneligibleWordsAreNeverProposed) {
    // Five filings into a single folder meet both the count and the share, so only the word itself
    // can be the reason for refusing it.
    for (const char* word : {"2024", "q3", "10k", "---", "march", "screenshot", "copy", "ab"}) {
        EXPECT_THAT(propose(repeat("/F", {word}, 5)), IsEmpty()) << word;
    }
}

TEST(KeywordProposals, DeclinedWordsAndTheFoldersOwnKeywordsAreLeftOut) {
    const auto filings = repeat("/F", {"harbour", "acme"}, 3);
    EXPECT_THAT(propose(filings, {}, {"/F|harbour"}),
                ElementsAre(KeywordProposal{"/F", "acme", 3, 3}));
    // A word declined for one folder stays open for another: "/G|harbour" does not touch harbour
    // in "/F".
    EXPECT_THAT(propose(filings, {}, {"/G|harbour", "/F|acme"}),
                ElementsAre(KeywordProposal{"/F", "harbour", 3, 3}));

    // The keyword is spelled "Acme" and the filed word "acme", so this also needs the match to
    // ignore case.
    const std::unordered_map<std::string, std::vector<std::string>> keywords = {
        {"/F", {"Acme", "corp"}}};
    // Every filing of harbour also held acme, which the keywords already catch.
    EXPECT_THAT(propose(filings, keywords), IsEmpty());
    // One filing of harbour that neither acme nor corp would have caught.
    auto more = filings;
    // The proposal then counts all four filings of harbour, not just the one the keywords miss.
    // One uncaught filing is enough to bring the word back.
    more.push_back({"/F", {"harbour", "dock"}});
    EXPECT_THAT(propose(more, keywords), ElementsAre(KeywordProposal{"/F", "harbour", 4, 4}));
    // Keywords of another folder do not count for this one.
    EXPECT_THAT(
        propose(filings, {{"/G", {"acme"}}}),
        ElementsAre(KeywordProposal{"/F", "acme", 3, 3}, KeywordProposal{"/F", "harbour", 3, 3}));
}

TEST(KeywordProposals, MoreFilingsFirstThenNamesBeforeDictionaryWordsThenTextOrder) {
    // Maple leads with 4 filings. The rest have 3 each, so the names acme, ash and zephyr come
    // before the dictionary words beach, birch and garden. The folder plays no part in the order:
    // ash from "/H" stands between two words from "/F".
    const auto filings = concat({repeat("/F", {"zephyr", "garden", "beach", "acme"}, 3),
                                 repeat("/G", {"maple"}, 4), repeat("/H", {"birch", "ash"}, 3)});
    std::vector<std::string> asked;
    const auto proposals =
        KeywordProposals::candidates(filings, {}, {}, [&](const std::string& word) {
            asked.push_back(word);
            return word == "garden" || word == "beach" || word == "birch";
        });
    std::vector<std::string> words;
    for (const auto& proposal : proposals) words.push_back(proposal.word);
    EXPECT_THAT(words, ElementsAre("maple", "acme", "ash", "zephyr", "beach", "birch", "garden"));
    EXPECT_EQ(asked.size(), 7u);  // once per proposal
    // The key has the same form as a declined entry, so it can be put into the declined set
    // unchanged.
    EXPECT_EQ(proposals.front().key(), "/G|maple");
}

TEST(KeywordProposals, CanonicallyEquivalentSpellingsAreOneWord) {
    const std::string composed = "caf\xC3\xA9";     // é as one scalar
    const std::string decomposed = "cafe\xCC\x81";  // e and a combining acute accent
    // Neither spelling reaches three filings alone; only 2 + 1 counted as one word does.
    const auto filings = concat({repeat("/F", {composed}, 2), repeat("/F", {decomposed}, 1)});
    const auto proposals = propose(filings);
    // This must stop the test on failure, since front() of an empty vector is undefined.
    ASSERT_EQ(proposals.size(), 1u);
    EXPECT_EQ(proposals.front().filings, 3);
}

TEST(KeywordProposals, EmptyInputGivesNothing) {
    EXPECT_THAT(propose({}), IsEmpty());
    EXPECT_THAT(KeywordProposals::words("", {}), IsEmpty());
}

}  // namespace
}  // namespace qv

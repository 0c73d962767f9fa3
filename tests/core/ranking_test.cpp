#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "WordVectorFixture.h"
#include "fakes/FixedClock.h"
#include "ranking/FolderMemo.h"
#include "ranking/LocalSuggester.h"
#include "ranking/MergedFeatures.h"
#include "ranking/RankingEngine.h"
#include "ranking/Sureness.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using TestSupport::WordVectorFixture;

const TimePoint testNow = TimePoint{} + std::chrono::hours(24 * 365 * 50);

IndexedFolder folder(std::string name, std::string displayPath, std::string profile) {
    IndexedFolder f;
    f.id = "/home/u/" + displayPath;
    f.path = f.id;
    f.name = std::move(name);
    f.displayPath = std::move(displayPath);
    f.profile = std::move(profile);
    return f;
}

FileFeatures file(std::string filename, std::vector<std::string> tokens,
                  std::vector<std::string> entities = {}) {
    FileFeatures features;
    features.filename = std::move(filename);
    features.path = "/home/u/Downloads/" + features.filename;
    features.tokens = std::move(tokens);
    features.entities = std::move(entities);
    return features;
}

std::vector<std::string> ids(const std::vector<LocalSuggester::Explained>& explained) {
    std::vector<std::string> out;
    for (const auto& entry : explained) out.push_back(entry.folder->name);
    return out;
}

// Whether two rankings give the same folders in the same order, with the same scores, signals
// and reasons.
bool sameRanking(const std::vector<LocalSuggester::Explained>& a,
                 const std::vector<LocalSuggester::Explained>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(*a[i].folder == *b[i].folder) || a[i].score != b[i].score ||
            a[i].reasons() != b[i].reasons() || a[i].breakdown != b[i].breakdown) {
            return false;
        }
    }
    return true;
}

// A word model where "march", "plumbing", "clients" and "tax" are dictionary words and
// "smithers" is not.
class LocalRanking : public ::testing::Test {
protected:
    LocalRanking()
        : words_({{"march", {1, 0}},
                  {"plumbing", {0, 1}},
                  {"clients", {1, 1}},
                  {"tax", {2, 1}},
                  {"invoice", {1, 2}}},
                 {}),
          clock_(std::make_shared<FixedClock>(testNow)),
          embedder_(std::make_shared<Embedder>(words_.open())),
          suggester_(embedder_, RankingWeights{}, clock_) {}

    WordVectorFixture words_;
    std::shared_ptr<FixedClock> clock_;
    std::shared_ptr<const Embedder> embedder_;
    LocalSuggester suggester_;
};

TEST_F(LocalRanking, ComputesTheFullScoreOfOneFolder) {
    IndexedFolder smithers = folder("Smithers", "Clients / Smithers",
                                    "Smithers Clients invoice plumbing quotes contains . march");
    smithers.embedding = std::vector<float>{1, 1};
    smithers.lastFiledAt = testNow - 7 * 24h;
    smithers.filedCount = 4;
    const std::vector<IndexedFolder> among{smithers, folder("Music", "Music", "Music songs"),
                                           folder("Travel", "Travel", "Travel flights")};
    const auto features = file("Smithers Invoice March.pdf",
                               {"smithers", "invoice", "march", "plumbing"}, {"Smithers Plumbing"});

    const auto explained = suggester_.explain(features, std::vector<float>{1, 0}, among);
    ASSERT_EQ(explained.size(), 3u);
    const auto& top = explained[0];
    EXPECT_EQ(*top.folder, smithers);
    // 5 distinct indexed words ("contains" left out) give 0.625 of the cosine 1/sqrt(2).
    EXPECT_NEAR(top.breakdown.semantic, 0.625 / std::sqrt(2.0), 1e-12);
    // F = {smithers, march, plumbing} ("invoice" is a routing stop word); the folder's 7 words
    // share 3 of them.
    EXPECT_NEAR(top.breakdown.lexical, 3.0 / std::sqrt(21.0), 1e-12);
    EXPECT_EQ(top.breakdown.entity, 1.0);
    EXPECT_EQ(top.breakdown.name, 1.0);  // "smithers" is in the file name and no dictionary word
    EXPECT_NEAR(top.breakdown.recency, std::exp(-0.5), 1e-12);
    EXPECT_NEAR(top.breakdown.frequency, std::log(5.0) / 3.0, 1e-12);
    EXPECT_EQ(top.breakdown.keyword, std::nullopt);
    // (0.5 x 0.441942 + 0.25 x 0.654654 + 0.4 x 1 + 0.15 x 0.606531 + 0.1 x 0.536479) / 1.4
    EXPECT_NEAR(top.score, 0.6637584401208254, 1e-12);
    // The entity, recency and frequency reasons all apply; the first two remain.
    EXPECT_THAT(top.reasons(),
                ::testing::ElementsAre("Matches \u201CSmithers\u201D", "You filed here recently"));
}

// Entries point into the candidate list, so a list that dies with the call is refused.
template <typename List>
concept Explainable = requires(const LocalSuggester& suggester, List&& among) {
    suggester.explain(FileFeatures{}, std::nullopt, std::forward<List>(among));
};
static_assert(Explainable<std::vector<IndexedFolder>&>);
static_assert(Explainable<const std::vector<IndexedFolder>&>);
static_assert(!Explainable<std::vector<IndexedFolder>>);

TEST_F(LocalRanking, NoCandidatesGiveNothing) {
    const std::vector<IndexedFolder> none;
    EXPECT_TRUE(suggester_.explain(file("a.pdf", {"tax"}), std::nullopt, none).empty());
    EXPECT_TRUE(suggester_.suggest(file("a.pdf", {"tax"}), std::nullopt, {}, 4).empty());
}

TEST_F(LocalRanking, SemanticNeedsABroadProfileAndAPositiveCosine) {
    struct Case {
        std::string profile;
        std::vector<float> embedding;
        double semantic;
    };
    const Case cases[] = {
        {"contains", {1, 0}, 0.0},
        {"Contains contains . alpha beta gamma delta", {1, 0}, 0.0},  // learned words do not count
        {"one two three four five six seven eight contains", {1, 0}, 1.0},
        {"one two three four", {1, 0}, 0.5},
        {"one two three four five six seven eight", {-1, 0}, 0.0},
        {"one two three four five six seven eight", {}, 0.0},
    };
    for (const auto& c : cases) {
        std::vector<IndexedFolder> among{folder("F", "F", c.profile)};
        among[0].embedding = c.embedding;
        const auto explained =
            suggester_.explain(file("x.pdf", {}), std::vector<float>{1, 0}, among);
        EXPECT_NEAR(explained[0].breakdown.semantic, c.semantic, 1e-12) << c.profile;
        EXPECT_GE(explained[0].score, 0.0);
    }
}

TEST_F(LocalRanking, EmbedsTheRankingTextWhenNoVectorIsGiven) {
    std::vector<IndexedFolder> among{folder("F", "F", "one two three four five six seven eight")};
    among[0].embedding = std::vector<float>{1, 0};  // the vector of "march"
    const auto withText = suggester_.explain(file("march.pdf", {}), std::nullopt, among);
    EXPECT_NEAR(withText[0].breakdown.semantic, 1.0, 1e-6);
    EXPECT_EQ(withText[0].reasons(), std::vector<std::string>{"Content fits this folder"});
    const auto unknown = suggester_.explain(file("zzz.pdf", {}), std::nullopt, among);
    EXPECT_EQ(unknown[0].breakdown.semantic, 0.0);
    EXPECT_EQ(unknown[0].reasons(), std::vector<std::string>{"Possible match"});
}

// The evidence the sureness rule reads: a folder first on its name and history but behind on
// content leads nothing, every lead (on content and on shared words) is over the best of all
// candidates, also those a shortened ranking leaves out, and the closeness to the rival on
// content is the cosine of the two folders' vectors.
TEST_F(LocalRanking, EachFolderCarriesItsContentFitAndItsLeadOverEveryOtherCandidate) {
    const std::string broad = "one two three four five six seven eight";
    IndexedFolder named = folder("Smithers", "Smithers", "Smithers");
    named.embedding = std::vector<float>{0.6f, 0.8f};
    named.lastFiledAt = testNow;
    named.filedCount = 20;
    IndexedFolder close = folder("Plumbing", "Plumbing", broad + " plumbing");
    close.embedding = std::vector<float>{1, 0};
    IndexedFolder nearly = folder("Trades", "Trades", broad);
    nearly.embedding = std::vector<float>{0.96f, 0.28f};
    const std::vector<IndexedFolder> among{named, close, nearly, folder("Music", "Music", "songs")};
    const auto features = file("Smithers quote.pdf", {"plumbing", "pipes"}, {"Smithers"});
    const std::vector<float> fileVector{1, 0};

    const auto explained = suggester_.explain(features, fileVector, among);
    ASSERT_EQ(ids(explained),
              (std::vector<std::string>{"Smithers", "Plumbing", "Trades", "Music"}));
    std::vector<double> fits;
    for (const auto& entry : explained) {
        const double fit = Sureness::contentFit(entry.breakdown.semantic, entry.breakdown.lexical,
                                                RankingWeights{});
        EXPECT_DOUBLE_EQ(entry.content.fit, fit) << entry.folder->name;
        fits.push_back(fit);
    }
    // Smithers: an eighth of the cosine 0.6 (one indexed word), no word shared; Trades: the
    // cosine 0.96, no word shared; Plumbing: the cosine 1 and a shared word.
    EXPECT_NEAR(fits[0], 0.5 * 0.125 * 0.6 / 0.75, 1e-6);
    EXPECT_NEAR(fits[2], 0.5 * 0.96 / 0.75, 1e-6);
    EXPECT_GT(fits[1], fits[2]);
    EXPECT_NEAR(explained[1].content.lead, fits[1] - fits[2], 1e-12);
    EXPECT_EQ(explained[1].content.filesFitBest, 1u);
    for (const std::size_t behind : {0, 2, 3}) {
        EXPECT_NEAR(explained[behind].content.lead, fits[behind] - fits[1], 1e-12);
        EXPECT_EQ(explained[behind].content.filesFitBest, 0u);
    }

    // Shared words: only Plumbing shares one, so it leads on them by its whole signal and every
    // other folder trails it by as much. Each folder's rival on content is the best-fitting
    // other one: Trades for Plumbing, Plumbing for the rest.
    const double plumbingWords = explained[1].breakdown.lexical;
    EXPECT_GT(plumbingWords, 0.0);
    EXPECT_DOUBLE_EQ(explained[1].content.wordsLead, plumbingWords);
    for (const std::size_t behind : {0, 2, 3}) {
        EXPECT_DOUBLE_EQ(explained[behind].content.wordsLead,
                         explained[behind].breakdown.lexical - plumbingWords);
    }
    EXPECT_NEAR(explained[1].content.rivalCloseness, 0.96, 1e-6);  // Trades: (0.96, 0.28)
    EXPECT_NEAR(explained[2].content.rivalCloseness, 0.96, 1e-6);
    EXPECT_NEAR(explained[0].content.rivalCloseness, 0.6, 1e-6);  // Smithers: (0.6, 0.8)
    EXPECT_EQ(explained[3].content.rivalCloseness, 0.0);          // Music has no vector

    // A ranking cut to its first folder still measures the lead against all of them.
    const auto first = suggester_.suggest(features, fileVector, among, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].content, explained[0].content);
    // One candidate leads by its whole fit; a document that fits nothing fits no folder best.
    const std::vector<IndexedFolder> alone{close};
    EXPECT_NEAR(suggester_.explain(features, fileVector, alone)[0].content.lead, fits[1], 1e-12);
    for (const auto& entry : suggester_.explain(file("x.pdf", {}), std::nullopt, among)) {
        EXPECT_EQ(entry.content, (ContentEvidence{0.0, 0.0, 0})) << entry.folder->name;
    }
}

TEST_F(LocalRanking, EntityWordsMustBeRareAmongThePaths) {
    // "acme" lies in four of five paths: above the threshold of 3, so it tells nothing.
    std::vector<IndexedFolder> among{folder("A", "Acme / A", "x"), folder("B", "Acme / B", "x"),
                                     folder("C", "Acme / C", "x"), folder("D", "Acme / D", "x"),
                                     folder("Globex", "Globex", "x")};
    const auto features = file("memo.pdf", {}, {"Acme Globex"});
    for (const auto& entry : suggester_.explain(features, std::nullopt, among)) {
        EXPECT_EQ(entry.breakdown.entity, entry.folder->name == "Globex" ? 1.0 : 0.0)
            << entry.folder->name;
    }
    among.pop_back();
    among.pop_back();  // now "acme" lies in three paths: rare enough
    for (const auto& entry : suggester_.explain(features, std::nullopt, among)) {
        EXPECT_EQ(entry.breakdown.entity, 1.0);
        EXPECT_EQ(entry.reasons().front(), "Matches \u201CAcme\u201D");
    }
}

TEST_F(LocalRanking, TheRarityThresholdGrowsWithTheCandidates) {
    // 200 candidates give a threshold of 5: a word in 5 paths counts, in 6 it does not.
    for (const int sharing : {5, 6}) {
        std::vector<IndexedFolder> among;
        for (int i = 0; i < 200; ++i) {
            const std::string name = "Folder" + std::to_string(i);
            among.push_back(folder(name, (i < sharing ? "Acme / " : "Other / ") + name, "x"));
        }
        const auto explained = suggester_.explain(file("x.pdf", {}, {"Acme"}), std::nullopt, among);
        EXPECT_EQ(explained.front().breakdown.entity, sharing == 5 ? 1.0 : 0.0) << sharing;
    }
}

TEST_F(LocalRanking, ADocumentKindFolderMatchesItsSingular) {
    const std::vector<IndexedFolder> among{folder("Invoices", "Invoices", "Invoices")};
    const auto explained =
        suggester_.explain(file("invoice 2024.pdf", {"invoice", "2024"}), std::nullopt, among);
    EXPECT_NEAR(explained[0].breakdown.name, 0.6, 1e-12);
    EXPECT_EQ(explained[0].reasons().front(), "Matches \u201CInvoices\u201D");
}

TEST_F(LocalRanking, NameWordsWeighByVocabularyAndPlace) {
    struct Case {
        std::string filename;
        std::vector<std::string> tokens;
        double name;
        std::vector<std::string> reasons;
    };
    const Case cases[] = {
        // a dictionary word in the file name: 0.6 and a reason
        {"plumbing.pdf", {"plumbing"}, 0.6, {"Matches \u201CPlumbing\u201D"}},
        // only in the text: 0.25 and never a reason
        {"scan.pdf", {"plumbing"}, 0.25, {"Shares words with what's in it"}},
        // a word outside the vocabulary: 1.0
        {"smithers.pdf", {"smithers"}, 1.0, {"Matches \u201CSmithers\u201D"}},
        {"other.pdf", {"other"}, 0.0, {"Possible match"}},
    };
    for (const auto& c : cases) {
        const std::vector<IndexedFolder> among{
            folder(c.filename == "smithers.pdf" ? "Smithers" : "Plumbing", "Work", "x")};
        const auto explained = suggester_.explain(file(c.filename, c.tokens), std::nullopt, among);
        EXPECT_NEAR(explained[0].breakdown.name, c.name, 1e-12) << c.filename;
        EXPECT_EQ(explained[0].reasons(), c.reasons) << c.filename;
    }
}

TEST_F(LocalRanking, AMatchedUserKeywordRanksFirst) {
    IndexedFolder strong =
        folder("Smithers", "Smithers", "Smithers plumbing march one two three four five");
    strong.embedding = std::vector<float>{1, 0};
    strong.filedCount = 20;
    strong.lastFiledAt = testNow;
    IndexedFolder keyworded = folder("Accounts", "Accounts", "x");
    keyworded.keywords = {"the", "tax return",
                          "ato"};  // "the" has no tokens; "tax return" lacks "return"
    IndexedFolder other = folder("Other", "Other", "x");
    other.keywords = {"payroll"};
    const auto features = file("Smithers march.pdf", {"smithers", "march", "ato", "tax"});

    const std::vector<IndexedFolder> among{other, strong, keyworded};
    const auto explained = suggester_.explain(features, std::nullopt, among);
    EXPECT_EQ(ids(explained), (std::vector<std::string>{"Accounts", "Smithers", "Other"}));
    EXPECT_EQ(explained[0].breakdown.keyword, "ato");
    EXPECT_EQ(explained[0].reasons().front(), "You said \u201Cato\u201D belongs here");
    EXPECT_NEAR(explained[0].score, 0.7, 1e-12);  // raw score 0: lifted to the floor
    EXPECT_GT(explained[1].score, 0.7);
}

TEST_F(LocalRanking, FrequencyReasonFromThreeFilings) {
    IndexedFolder twice = folder("Twice", "Twice", "x");
    twice.filedCount = 2;
    IndexedFolder thrice = folder("Thrice", "Thrice", "x");
    thrice.filedCount = 3;
    IndexedFolder old = folder("Old", "Old", "x");
    old.lastFiledAt = testNow - 13 * 24h;  // exp(-13/14) = 0.395: no recency reason
    const std::vector<IndexedFolder> among{twice, thrice, old};
    const auto explained = suggester_.explain(file("x.pdf", {}), std::nullopt, among);
    ASSERT_EQ(ids(explained), (std::vector<std::string>{"Old", "Thrice", "Twice"}));
    EXPECT_NEAR(explained[0].breakdown.recency, std::exp(-13.0 / 14.0), 1e-12);
    EXPECT_EQ(explained[0].reasons(), std::vector<std::string>{"Possible match"});
    EXPECT_EQ(explained[1].reasons(), std::vector<std::string>{"You file here often"});
    EXPECT_NEAR(explained[2].breakdown.frequency, std::log(3.0) / 3.0, 1e-12);
    EXPECT_EQ(explained[2].reasons(), std::vector<std::string>{"Possible match"});
}

TEST_F(LocalRanking, EqualScoresKeepTheGivenOrder) {
    std::vector<IndexedFolder> among;
    for (const char* name : {"Delta", "Alpha", "Charlie", "Bravo"})
        among.push_back(folder(name, name, "x"));
    EXPECT_EQ(ids(suggester_.explain(file("x.pdf", {}), std::nullopt, among)),
              (std::vector<std::string>{"Delta", "Alpha", "Charlie", "Bravo"}));
}

TEST_F(LocalRanking, RepeatedCallsNoticeChangedFolders) {
    std::vector<IndexedFolder> among{folder("Work", "Work", "alpha")};
    const auto features = file("x.pdf", {"plumbing"});
    EXPECT_EQ(suggester_.explain(features, std::nullopt, among)[0].breakdown.lexical, 0.0);
    among[0].profile = "plumbing";
    EXPECT_NEAR(suggester_.explain(features, std::nullopt, among)[0].breakdown.lexical,
                1.0 / std::sqrt(2.0), 1e-12);
    // The same id twice with different texts in one call: each copy scored by its own words.
    among.insert(among.begin(), among[0]);
    among[0].profile = "alpha";
    const auto both = suggester_.explain(features, std::nullopt, among);
    EXPECT_EQ(both[0].folder->profile, "plumbing");
    EXPECT_EQ(both[1].breakdown.lexical, 0.0);
}

// The per-folder memo must never change a result: a suggester that has ranked other lists, and
// lists of changed folders, answers exactly as a fresh one.
TEST_F(LocalRanking, RepeatedRankingsEqualFreshOnes) {
    std::mt19937 random(17);
    const std::vector<std::string> words{"march",   "plumbing", "clients", "tax",
                                         "invoice", "smithers", "acme",    "invoices",
                                         "globex",  "contains", "2024",    "reports"};
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    const auto text = [&](int count) {
        std::string out;
        for (int i = 0; i < count; ++i)
            out += words[pick(random)] + (percent(random) < 10 ? " . " : " ");
        return out;
    };
    std::vector<IndexedFolder> among;
    for (int i = 0; i < 150; ++i) {
        IndexedFolder f = folder(text(1), text(2) + "/ " + std::to_string(i), text(6));
        if (percent(random) < 50)
            f.embedding = std::vector<float>{static_cast<float>(percent(random) - 50), 1};
        if (percent(random) < 10) f.keywords = {text(1), text(2)};
        if (percent(random) < 30) f.filedCount = percent(random) % 6;
        if (percent(random) < 30) f.lastFiledAt = testNow - std::chrono::hours(percent(random) * 5);
        among.push_back(f);
    }
    const auto features = file("Smithers march 2024.pdf", {"smithers", "march", "tax", "2024"},
                               {"Acme Plumbing", "Globex"});
    for (int round = 0; round < 5; ++round) {
        const auto warm = suggester_.explain(features, std::vector<float>{1, 0}, among);
        const LocalSuggester fresh(embedder_, RankingWeights{}, clock_);
        EXPECT_TRUE(sameRanking(warm, fresh.explain(features, std::vector<float>{1, 0}, among)))
            << round;
        const auto top = suggester_.suggest(features, std::vector<float>{1, 0}, among, 7);
        ASSERT_EQ(top.size(), 7u);
        for (std::size_t i = 0; i < top.size(); ++i) {
            EXPECT_EQ(top[i].folder, *warm[i].folder);
            EXPECT_EQ(top[i].reasons, warm[i].reasons());
        }
        // Change some folders' texts in place, drop a few and reorder the rest.
        for (int k = 0; k < 20; ++k) {
            IndexedFolder& f = among[pick(random) * 12 % among.size()];
            switch (percent(random) % 4) {
                case 0:
                    f.profile = text(5);
                    break;
                case 1:
                    f.displayPath = text(2);
                    break;
                case 2:
                    f.name = text(1);
                    break;
                default:
                    f.keywords = {text(1)};
                    break;
            }
        }
        among.erase(among.begin(), among.begin() + 3);
        std::shuffle(among.begin(), among.end(), random);
        among.push_back(among.front());  // one folder twice
        among.back().profile = text(4);  // the second copy with other words
    }
}

// The first ranking of many folders reads them on several threads, each into words of its own
// numbering: it must answer exactly as a memo that read them one by one, over names in composed
// and decomposed spellings, stop words, rare words, keywords and an id given twice.
TEST_F(LocalRanking, FoldersReadOnSeveralThreadsRankAsFoldersReadOneByOne) {
    std::mt19937 random(23);
    const std::vector<std::string> common{"march",   "plumbing",   "clients",  "tax",  "invoice",
                                          "café",    "cafe\u0301", "Straße",   "the",  "reports",
                                          "Ölfarbe", "2024",       "contains", "copy", "globex"};
    std::uniform_int_distribution<std::size_t> pick(0, common.size() - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    // A word held by about eight folders' paths: rare among this many.
    const auto rare = [](std::size_t i) {
        std::string word = "zz";
        for (std::size_t n = i % 300; n > 0 || word.size() == 2; n /= 26)
            word += static_cast<char>('a' + n % 26);
        return word;
    };
    const auto text = [&](int count) {
        std::string out;
        for (int i = 0; i < count; ++i) out += common[pick(random)] + " ";
        return out;
    };
    std::vector<IndexedFolder> among;
    for (std::size_t i = 0; i < FolderMemo::readInParallelFrom + 500; ++i) {
        const std::string name = rare(i) + " " + common[pick(random)];
        IndexedFolder f =
            folder(name, text(1) + "/ " + name + " " + std::to_string(i),
                   name + " " + text(6) + (percent(random) < 30 ? " . " + text(3) : ""));
        f.embedding = std::vector<float>{static_cast<float>(percent(random) - 50), 1};
        if (percent(random) < 5) f.keywords = {text(1), rare(i + 1) + " tax"};
        if (percent(random) < 30) f.filedCount = percent(random) % 6;
        among.push_back(f);
    }
    among.push_back(among[17]);
    among.back().profile = "plumbing the café";
    ASSERT_GE(among.size(), FolderMemo::readInParallelFrom);

    const auto features =
        file("Zzb march café.pdf", {"zzb", "march", "tax", "café", "plumbing", "zzk", "ölfarbe"},
             {"Zzk Acme", "Globex", "Zzq"});
    const LocalSuggester onThreads(embedder_, RankingWeights{}, clock_);
    const auto ranked = onThreads.explain(features, std::vector<float>{1, 0}, among);
    // A memo that meets a few folders first reads the rest one by one.
    const LocalSuggester oneByOne(embedder_, RankingWeights{}, clock_);
    const std::vector<IndexedFolder> few(among.begin(), among.begin() + 700);
    oneByOne.explain(features, std::vector<float>{1, 0}, few);
    const auto expected = oneByOne.explain(features, std::vector<float>{1, 0}, among);
    EXPECT_TRUE(sameRanking(ranked, expected));
    // The signals that read the folders' words are at work here.
    const auto counts = [&](auto signal) {
        return std::count_if(ranked.begin(), ranked.end(), signal);
    };
    EXPECT_GT(counts([](const auto& e) { return e.breakdown.lexical > 0; }), 100);
    EXPECT_GT(counts([](const auto& e) { return e.breakdown.entity > 0; }), 5);
    EXPECT_GT(counts([](const auto& e) { return e.breakdown.name > 0; }), 5);
    EXPECT_GT(counts([](const auto& e) { return e.breakdown.keyword.has_value(); }), 0);
}

TEST(LocalSuggesterWords, NamesMatchesSingularForms) {
    const std::unordered_set<std::string> set{"invoice", "companies", "class", "bus"};
    EXPECT_TRUE(LocalSuggester::names("invoices", set));
    EXPECT_TRUE(LocalSuggester::names("company", set));
    EXPECT_TRUE(LocalSuggester::names("class", set));
    EXPECT_FALSE(LocalSuggester::names("clas", set));
    EXPECT_FALSE(LocalSuggester::names("bu", set));       // "bus" is too short to lose its "s"
    EXPECT_FALSE(LocalSuggester::names("ties", {"ty"}));  // "ties" too short for "ies"
    EXPECT_EQ(LocalSuggester::routingStopwords().size(), 165u);
    EXPECT_EQ(LocalSuggester::fillerWords().size(), 268u);
}

// ---- The ranking engine ------------------------------------------------------------------------

class FakeHosted final : public SuggestionProvider {
public:
    std::string name() const override { return "Claude"; }
    bool isConfigured() const override { return configured; }
    std::vector<Suggestion> suggest(const FileFeatures&,
                                    const std::optional<std::vector<float>>& vector,
                                    FolderList among, std::size_t limit) const override {
        ++calls;
        lastCandidates.assign(among.begin(), among.end());
        lastLimit = limit;
        lastVector = vector;
        return answer;
    }

    bool configured = true;
    std::vector<Suggestion> answer;
    mutable int calls = 0;
    mutable std::vector<IndexedFolder> lastCandidates;
    mutable std::size_t lastLimit = 0;
    mutable std::optional<std::vector<float>> lastVector;
};

class Engine : public ::testing::Test {
protected:
    Engine()
        : words_({{"march", {1, 0}}}, {}),
          local_(std::make_shared<LocalSuggester>(std::make_shared<Embedder>(words_.open()),
                                                  RankingWeights{},
                                                  std::make_shared<FixedClock>(testNow))),
          hosted_(std::make_shared<FakeHosted>()) {
        hosted_->answer = {Suggestion{folder("Chosen", "Chosen", "x"), 0.9, {"Chosen by Claude"}}};
    }

    // Folders whose scores come from filing counts only, best first: 20, 19, 18, ... filings.
    static std::vector<IndexedFolder> folders(int count) {
        std::vector<IndexedFolder> among;
        for (int i = 0; i < count; ++i) {
            IndexedFolder f = folder("F" + std::to_string(i), "F" + std::to_string(i), "x");
            f.filedCount = 20 - i;
            among.push_back(f);
        }
        return among;
    }

    RankingEngine engine(double margin, bool allowed = true) {
        return RankingEngine(
            local_, hosted_,
            [this, allowed] {
                ++gateAsked_;
                return allowed;
            },
            [this] { ++counted_; }, margin);
    }

    WordVectorFixture words_;
    std::shared_ptr<LocalSuggester> local_;
    std::shared_ptr<FakeHosted> hosted_;
    int gateAsked_ = 0;
    int counted_ = 0;
};

TEST_F(Engine, AGapEqualToTheMarginStaysLocal) {
    const auto among = folders(2);
    const auto ranked = local_->explain(file("march.pdf", {}), std::nullopt, among);
    const double gap = ranked[0].score - ranked[1].score;
    ASSERT_GT(gap, 0.0);

    const auto atMargin = engine(gap).suggest(file("march.pdf", {}), among, 4);
    EXPECT_FALSE(atMargin.usedHostedModel);
    EXPECT_EQ(atMargin.providerName, "On-device");
    EXPECT_EQ(hosted_->calls, 0);
    EXPECT_EQ(counted_, 0);

    const auto aboveGap = engine(std::nextafter(gap, 1.0)).suggest(file("march.pdf", {}), among, 4);
    EXPECT_TRUE(aboveGap.usedHostedModel);
    EXPECT_EQ(aboveGap.providerName, "Claude");
    EXPECT_EQ(aboveGap.suggestions.size(), 1u);
    EXPECT_EQ(aboveGap.suggestions[0].folder.name, "Chosen");
    EXPECT_EQ(hosted_->calls, 1);
    EXPECT_EQ(counted_, 1);
    EXPECT_EQ(hosted_->lastVector,
              (std::vector<float>{1, 0}));  // the file embedded once, passed on
}

TEST_F(Engine, AKeywordedFolderFirstWithALowerScoreIsAClose) {
    IndexedFolder strong =
        folder("Smithers", "Smithers", "smithers march one two three four five six");
    strong.embedding = std::vector<float>{1, 0};
    strong.filedCount = 20;
    strong.lastFiledAt = testNow;
    IndexedFolder keyworded = folder("Accounts", "Accounts", "x");
    keyworded.keywords = {"march"};
    const auto features = file("Smithers march.pdf", {"smithers", "march"});
    const std::vector<IndexedFolder> among{strong, keyworded};
    const auto ranked = local_->explain(features, std::nullopt, among);
    ASSERT_EQ(ranked[0].folder->name, "Accounts");
    ASSERT_LT(ranked[0].score + 0.2, ranked[1].score);  // a negative gap

    const auto result = engine(0.06).suggest(features, among, 4);
    EXPECT_TRUE(result.usedHostedModel);
    EXPECT_EQ(hosted_->lastCandidates.front().name, "Accounts");
}

TEST_F(Engine, HostedIsAskedOnlyWhenEverythingAllows) {
    // One candidate: never hosted, never counted, the gate not even asked.
    auto result = engine(10.0).suggest(file("x.pdf", {}), folders(1), 4);
    EXPECT_FALSE(result.usedHostedModel);
    EXPECT_EQ(gateAsked_, 0);

    // The gate closed.
    result = engine(10.0, false).suggest(file("x.pdf", {}), folders(3), 4);
    EXPECT_FALSE(result.usedHostedModel);
    EXPECT_EQ(gateAsked_, 1);

    // A hosted ranker without a key: not asked and not counted, though the gate is open.
    hosted_->configured = false;
    result = engine(10.0).suggest(file("x.pdf", {}), folders(3), 4);
    EXPECT_FALSE(result.usedHostedModel);
    EXPECT_EQ(result.providerName, "On-device");

    // No hosted ranker at all.
    RankingEngine localOnly(
        local_, nullptr, [] { return true; }, [this] { ++counted_; }, 10.0);
    EXPECT_FALSE(localOnly.suggest(file("x.pdf", {}), folders(3), 4).usedHostedModel);

    EXPECT_EQ(hosted_->calls, 0);
    EXPECT_EQ(counted_, 0);
}

TEST_F(Engine, AnEmptyHostedAnswerGivesTheLocalRankingButIsCounted) {
    hosted_->answer.clear();
    const auto result = engine(10.0).suggest(file("x.pdf", {}), folders(20), 4);
    EXPECT_FALSE(result.usedHostedModel);
    EXPECT_EQ(result.providerName, "On-device");
    ASSERT_EQ(result.suggestions.size(), 4u);
    EXPECT_EQ(result.suggestions[0].folder.name, "F0");
    EXPECT_EQ(hosted_->calls, 1);
    EXPECT_EQ(counted_, 1);
    // The hosted ranker saw the local top 8 in order, with the caller's limit.
    ASSERT_EQ(hosted_->lastCandidates.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(hosted_->lastCandidates[i].name, "F" + std::to_string(i));
    EXPECT_EQ(hosted_->lastLimit, 4u);
}

TEST_F(Engine, WarmingRanksLocallyAndLeavesTheRankingUnchanged) {
    const auto among = folders(3);
    engine(10.0).suggest(file("march.pdf", {}), among, 4);  // asks the gate and the hosted ranker
    const RankingEngine warmed = engine(10.0);
    warmed.warm(among);
    // Neither the gate nor the hosted ranker is involved in warming.
    EXPECT_EQ(gateAsked_, 1);
    EXPECT_EQ(hosted_->calls, 1);
    hosted_->answer.clear();
    const auto warm = warmed.suggest(file("march.pdf", {}), among, 4);
    ASSERT_EQ(warm.suggestions.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(warm.suggestions[i].folder.id, among[i].id);
        EXPECT_DOUBLE_EQ(warm.suggestions[i].score,
                         local_->explain(file("march.pdf", {}), std::nullopt, among)[i].score);
    }
    warmed.warm({});  // nothing to rank is harmless
}

TEST_F(Engine, AHostedChoiceCarriesTheOnDeviceEvidenceOfItsFolder) {
    const auto among = folders(3);
    hosted_->answer = {Suggestion{among[2], 0.9, {"Chosen by Claude"}},
                       Suggestion{folder("Elsewhere", "Elsewhere", "x"), 0.5, {}}};
    const auto local = local_->explain(file("x.pdf", {}), std::nullopt, among);
    const auto result = engine(10.0).suggest(file("x.pdf", {}), among, 4);
    ASSERT_TRUE(result.usedHostedModel);
    ASSERT_EQ(result.suggestions.size(), 2u);
    EXPECT_EQ(result.suggestions[0].content, local[2].content);
    EXPECT_EQ(result.suggestions[1].content, std::nullopt);  // not a candidate of the ranking
}

// Several waiting files: the merged features give the order, and each suggestion counts how many
// files, from the current one on, fit its folder best on their own.
TEST_F(Engine, FilesRankedTogetherCountTheFilesThatFitEachFolderBest) {
    const std::vector<IndexedFolder> among{
        folder("Receipts", "Receipts", "receipts coffee grocery bakery"),
        folder("Travel", "Travel", "travel flights hotel train")};
    const auto coffee = file("a.txt", {"coffee", "grocery"});
    const auto bakery = file("b.txt", {"bakery", "coffee"});
    const auto flights = file("c.txt", {"flights", "hotel"});
    const auto count = [&](const FileFeatures& current, const std::vector<FileFeatures>& others) {
        const auto result = engine(0.0).suggestTogether(current, others, among, 4);
        std::map<std::string, std::size_t> fitting;
        for (const Suggestion& s : result.suggestions) {
            EXPECT_TRUE(s.content.has_value());
            fitting[s.folder.name] = s.content ? s.content->filesFitBest : 99;
        }
        return std::pair{result.suggestions.front().folder.name, fitting};
    };

    auto [first, fitting] = count(coffee, {bakery});
    EXPECT_EQ(first, "Receipts");
    EXPECT_EQ(fitting, (std::map<std::string, std::size_t>{{"Receipts", 2}, {"Travel", 0}}));
    std::tie(first, fitting) = count(coffee, {bakery, flights});
    EXPECT_EQ(first, "Receipts");
    EXPECT_EQ(fitting["Receipts"], 2u);  // the third file fits Travel
    std::tie(first, fitting) = count(flights, {coffee, bakery});
    EXPECT_EQ(first, "Receipts");        // two files of three outweigh it together
    EXPECT_EQ(fitting["Receipts"], 0u);  // but the current file fits Travel best
    EXPECT_EQ(fitting["Travel"], 1u);

    // The evidence's fit and lead are the merged ranking's; alone, a file is ranked by itself.
    const auto together = engine(0.0).suggestTogether(coffee, {bakery}, among, 4);
    const auto merged = engine(0.0).suggest(MergedFeatures::merged(coffee, {bakery}), among, 4);
    EXPECT_EQ(together.suggestions.front().content->fit, merged.suggestions.front().content->fit);
    EXPECT_EQ(together.suggestions.front().content->lead, merged.suggestions.front().content->lead);
    const auto alone = engine(0.0).suggestTogether(flights, {}, among, 4);
    EXPECT_EQ(alone.suggestions.front().folder.name, "Travel");
    EXPECT_EQ(alone.suggestions.front().content,
              engine(0.0).suggest(flights, among, 4).suggestions.front().content);
}

TEST_F(Engine, ALargeLimitStillSendsAtMostEightFolders) {
    hosted_->answer.clear();
    const auto result = engine(10.0).suggest(file("x.pdf", {}), folders(20), 10);
    EXPECT_EQ(result.suggestions.size(), 10u);
    EXPECT_EQ(hosted_->lastCandidates.size(), 8u);
    EXPECT_EQ(hosted_->lastLimit, 10u);
    EXPECT_EQ(engine(0.0).suggest(file("x.pdf", {}), folders(3), 10).suggestions.size(), 3u);
}

}  // namespace
}  // namespace qv

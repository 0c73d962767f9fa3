// Suggestions, the result list, the live scan, the folder search beyond the index and learning,
// over a temporary home with the real index, ranker and database; time and delays are fakes.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "capture/FeatureExtractor.h"
#include "core/features_fixtures.h"
#include "FilingHome.h"
#include "places/LiveScan.h"
#include "ranking/MergedFeatures.h"
#include "ranking/ReasonTexts.h"
#include "support/Text.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> idsOf(const std::vector<Suggestion>& rows) {
    std::vector<std::string> ids;
    for (const Suggestion& row : rows) ids.push_back(row.folder.id);
    return ids;
}

std::vector<std::string> namesOf(const std::vector<IndexedFolder>& folders) {
    std::vector<std::string> names;
    for (const IndexedFolder& folder : folders) names.push_back(folder.name);
    std::sort(names.begin(), names.end());
    return names;
}

bool holds(const std::vector<std::string>& ids, const std::string& id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A clock that moves on by `step` each time it is asked.
class SteppingClock final : public Clock {
public:
    explicit SteppingClock(std::chrono::milliseconds step) : step_(step) {}
    TimePoint now() const override { return TimePoint{} + step_ * ++calls_; }

private:
    std::chrono::milliseconds step_;
    mutable std::atomic<int> calls_{0};
};

class Suggest : public FilingHome {
protected:
    void SetUp() override {
        startWith({"Taxes/2024", "Archive", "Clients/Acme", "Scans", "Receipts"});
    }
};

TEST_F(Suggest, NeverSuggestedAndWatchedFoldersAreNoCandidates) {
    h.preferences().set(Settings::watchFolderPaths, {inDocuments("Scans")});
    h.preferences().set(Settings::neverSuggestPaths, {inDocuments("Taxes")});
    arrive("invoice.pdf", pdfWithPages({{"Invoice for the 2024 taxes"}}));
    ASSERT_TRUE(h.settle());
    const std::vector<std::string> ranked = idsOf(h.suggestions().ranking());
    EXPECT_EQ(ranked.size(), Suggestions::suggestionLimit);
    for (const char* excluded : {"Taxes", "Taxes/2024", "Scans"})
        EXPECT_FALSE(holds(ranked, inDocuments(excluded))) << excluded;

    // Listed already: nothing is stored and nothing is ranked.
    h.suggestions().neverSuggest(QString::fromStdString(inDocuments("Taxes")));
    EXPECT_TRUE(c().isSettled());
    // Suggesting again ranks again, also for a path that was never listed.
    h.suggestions().suggestAgain(QString::fromStdString(inDocuments("Nowhere")));
    EXPECT_FALSE(c().isSettled());
    h.suggestions().suggestAgain(QString::fromStdString(inDocuments("Taxes")));
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.preferences().get(Settings::neverSuggestPaths).empty());

    h.picker.folders = {inDocuments("Archive"), inDocuments("Receipts")};
    h.suggestions().chooseFolderToNeverSuggest();
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths), h.picker.folders);
    h.picker.folders = {};
    h.suggestions().chooseFolderToNeverSuggest();  // cancelled
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths).size(), 2u);
}

// The candidates are kept between filings, but never stale: a ranking sees a folder as the last
// filing left it, and a folder that came since.
TEST_F(Suggest, TheCandidatesFollowAFilingsCountersAndAFolderThatCame) {
    h.preferences().set(Settings::neverSuggestPaths, {inDocuments("Taxes")});
    arrive("first.txt", "a receipt for the groceries");
    ASSERT_TRUE(h.settle());
    ASSERT_FALSE(h.suggestions().ranking().empty());
    const IndexedFolder first = h.suggestions().ranking().front().folder;
    EXPECT_EQ(first.filedCount, 0);
    h.filing().fileCurrent(first);
    ASSERT_TRUE(h.settle());

    arrive("second.txt", "a receipt for the groceries");
    ASSERT_TRUE(h.settle());
    const std::vector<Suggestion>& ranked = h.suggestions().ranking();
    const auto again = std::find_if(ranked.begin(), ranked.end(), [&](const Suggestion& row) {
        return row.folder.id == first.id;
    });
    ASSERT_NE(again, ranked.end());
    EXPECT_EQ(again->folder.filedCount, 1);

    home.folder("home/Documents/Groceries");
    ASSERT_EQ(h.filing().adoptFolder(QString::fromStdString(inDocuments("Groceries"))),
              QString::fromStdString(inDocuments("Groceries")));
    h.suggestions().rankAgain();
    ASSERT_TRUE(h.settle());
    const std::vector<std::string> ids = idsOf(h.suggestions().ranking());
    EXPECT_TRUE(holds(ids, inDocuments("Groceries")));
    for (const char* excluded : {"Taxes", "Taxes/2024"})
        EXPECT_FALSE(holds(ids, inDocuments(excluded))) << excluded;
}

TEST_F(Suggest, SeveralWaitingFilesAreRankedTogetherButTheirOwnFeaturesAreKept) {
    const std::string text(2000, 'a');
    const char* words[] = {"alpha", "bravo", "charlie", "delta"};
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(home.file("home/Downloads/part" + std::to_string(i) + ".txt",
                                  std::string(words[i]) + " " + text));
    }
    FileFeatures primary = FeatureExtractor::features(files[0], Suggestions::maxTextChars);
    ASSERT_EQ(Text::graphemeCount(primary.textSnippet), 2000u);
    std::vector<FileFeatures> others;
    for (std::size_t i = 1; i < files.size(); ++i)
        others.push_back(FeatureExtractor::features(files[i], Suggestions::maxTextChars));
    const FileFeatures merged = MergedFeatures::merged(primary, others);
    // 2000 + 3 + 2000 characters already hold more than 3999: no third text joins.
    EXPECT_EQ(Text::graphemeCount(merged.textSnippet), MergedFeatures::mostSnippetChars);
    EXPECT_EQ(merged.filename, "part0.txt part1.txt part2.txt part3.txt");
    EXPECT_EQ(merged.path, primary.path);
    for (const char* word : words)
        EXPECT_EQ(std::count(merged.tokens.begin(), merged.tokens.end(), word), 1) << word;

    h.captureQueue().enqueue(files, false);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.suggestions().lastFeatures()->filename, "part0.txt");
}

TEST_F(Suggest, TheResultListPutsTheSourceRuleFirstThenRecentFoldersAndSuggestions) {
    EXPECT_TRUE(h.suggestions().displayResults().empty());  // no file, no recent folder, no rule

    const std::string bill = download("bill.pdf", "x");
    if (!setOrigin(bill, "https://www.power.example/bill.pdf"))
        GTEST_SKIP() << "this file system keeps no user attributes";
    h.preferences().setSourceRule("power.example", inDocuments("Archive"));
    h.preferences().set(Settings::neverSuggestPaths, {inDocuments("Archive")});
    h.preferences().set(Settings::recentFolderIDs, {inDocuments("Archive"), inDocuments("Receipts")});
    h.captureQueue().enqueue({bill}, false);
    ASSERT_TRUE(h.settle());

    const std::vector<Suggestion> rows = h.suggestions().displayResults();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].folder.id, inDocuments("Archive"));
    EXPECT_EQ(rows[0].score, 1.0);
    EXPECT_EQ(rows[0].reasons, std::vector<std::string>{"From power.example"});
    const std::vector<std::string> ids = idsOf(rows);
    for (const std::string& id : ids) EXPECT_EQ(std::count(ids.begin(), ids.end(), id), 1) << id;
    EXPECT_TRUE(holds(ids, inDocuments("Receipts")));
    // The same rows are published with each folder's location, a moment later.
    ASSERT_TRUE(waitUntil([&] { return h.suggestions().results().size() == rows.size(); }));
    EXPECT_EQ(h.suggestions().results()[0].suggestion.folder.id, inDocuments("Archive"));
    EXPECT_EQ(h.suggestions().results()[0].location, "Documents");
}

TEST(LiveScanLimits, FoundListedDepthAndTime) {
    TempTree tree;
    const CloudRoot place = CloudRoot::make(CloudProviderKind::local, "Docs", tree.folder("Docs"));
    const FixedClock still(TimePoint{});
    auto scan = [&](const Clock& clock) { return LiveScan::scan("tax", {place}, {}, clock); };

    // Depth: found folders lie at most six levels below the place.
    tree.folder("Docs/1/2/3/4/5/tax six");
    tree.folder("Docs/1/2/3/4/5/6/tax seven");
    auto found = scan(still);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "tax six");
    EXPECT_EQ(found[0].depth, 6);
    EXPECT_EQ(found[0].displayPath, "1 / 2 / 3 / 4 / 5 / tax six");
    EXPECT_EQ(found[0].rootID, place.id);

    // Time: a clock that passes a second at each look allows two listings, not the five needed.
    EXPECT_TRUE(scan(SteppingClock(1000ms)).empty());

    // An excluded (indexed) folder is no hit, but is looked into.
    EXPECT_TRUE(
        LiveScan::scan("tax", {place}, {tree.path("Docs/1/2/3/4/5/tax six")}, still).empty());

    // At most twelve are found.
    for (int i = 0; i < 20; ++i) tree.folder("Docs/tax " + std::to_string(i));
    EXPECT_EQ(scan(still).size(), LiveScan::mostFound);
}

TEST(LiveScanLimits, APlaceOfMoreThanFourThousandFoldersStopsBeingListed) {
    // The hit lies two levels down; breadth first, its folder would be listed only after every
    // folder of the first level, and they alone take more than 4000 listings.
    for (const std::size_t firstLevel : {std::size_t{3}, LiveScan::mostListed}) {
        TempTree tree;
        const CloudRoot place =
            CloudRoot::make(CloudProviderKind::local, "Big", tree.folder("Big"));
        for (std::size_t i = 0; i < firstLevel; ++i)
            std::filesystem::create_directory(tree.path("Big/f" + std::to_string(i)));
        tree.folder("Big/f0/inner/tax");
        EXPECT_EQ(LiveScan::scan("tax", {place}, {}, FixedClock(TimePoint{})).size(),
                  firstLevel == 3 ? 1u : 0u)
            << firstLevel;
    }
}

TEST_F(Suggest, TheSearchBeyondTheIndexGathersAndPrunesItsFinds) {
    home.folder("home/Notes/Garden Plans");
    home.folder("home/Notes/Garden Tools");
    auto settleSearch = [&] {
        h.scheduler.advance(1000ms);
        ASSERT_TRUE(h.settle());
    };
    h.suggestions().searchEverywhere(QStringLiteral("garden"));
    settleSearch();
    EXPECT_EQ(namesOf(h.suggestions().everywhereMatches()),
              (std::vector<std::string>{"Garden Plans", "Garden Tools"}));

    // A longer text keeps the matches whose names still hold every word.
    h.suggestions().searchEverywhere(QStringLiteral("garden pl"));
    EXPECT_EQ(h.suggestions().everywhereMatches().size(), 2u);  // nothing answered yet
    settleSearch();
    EXPECT_EQ(namesOf(h.suggestions().everywhereMatches()),
              std::vector<std::string>{"Garden Plans"});

    // Clearing the text clears the finds at once; a scan finishing later changes nothing.
    h.suggestions().searchEverywhere(QStringLiteral("garden"));
    h.suggestions().searchEverywhere(QStringLiteral("  "));
    EXPECT_TRUE(h.suggestions().everywhereMatches().empty());
    settleSearch();
    EXPECT_TRUE(h.suggestions().everywhereMatches().empty());

    // A found folder can be filed into; it is adopted into the index.
    arrive("plan.pdf");
    h.filing().fileCurrentTo(QString::fromStdString(home.path("home/Notes/Garden Plans")));
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(home.path("home/Notes/Garden Plans/plan.pdf")));
}

TEST_F(Suggest, TheSourceRuleFollowsTheFiledFolderOnlyWhenOneExisted) {
    struct Case {
        const char* name;
        bool ruleBefore;
        std::optional<std::string> ruleAfter;
    };
    const std::vector<Case> cases{
        {"with a rule", true, inDocuments("Receipts")},
        {"without a rule", false, std::nullopt},
    };
    for (const Case& test : cases) {
        const std::string file = download("bill.pdf");
        if (!setOrigin(file, "https://power.example/bill.pdf"))
            GTEST_SKIP() << "this file system keeps no user attributes";
        h.preferences().set(Settings::sourceRules, 
            test.ruleBefore
                ? std::map<std::string, std::string>{{"power.example", inDocuments("Archive")}}
                : std::map<std::string, std::string>{});
        h.captureQueue().enqueue({file}, false);
        h.filing().fileCurrent(folder("Receipts"));
        ASSERT_TRUE(h.settle());
        const auto rules = h.preferences().get(Settings::sourceRules);
        const auto rule = rules.find("power.example");
        EXPECT_EQ(rule == rules.end() ? std::nullopt : std::optional<std::string>(rule->second),
                  test.ruleAfter)
            << test.name;
        fs::remove(inDocuments("Receipts/bill.pdf"));
    }
    // Without a domain nothing changes.
    h.preferences().set(Settings::sourceRules, {{"power.example", inDocuments("Archive")}});
    arrive("plain.txt");
    h.filing().fileCurrent(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.preferences().get(Settings::sourceRules).at("power.example"), inDocuments("Archive"));
}

TEST_F(Suggest, LocationNamesThePlaceAndNoneWhenItIsGone) {
    EXPECT_EQ(h.suggestions().location(folder("Clients/Acme")), "Documents / Clients");
    IndexedFolder orphan = folder("Clients/Acme");
    orphan.rootID = "/gone";
    EXPECT_EQ(h.suggestions().location(orphan), "Clients");
}

// --- learning -------------------------------------------------------------------------------

class Learning : public FilingHome {
protected:
    void SetUp() override { startWith({"Taxes", "Receipts"}); }

    // What the folder learned from one filing, as stored and as held in memory.
    std::string learnedFrom(const std::string& name, const FileFeatures* features,
                            std::vector<std::string> extra = {}) {
        const std::string id = inDocuments("Taxes");
        const std::string before = h.store().folder(id)->profile;
        h.filing().learnFromFiling(
            id, features ? std::optional<FileFeatures>(*features) : std::nullopt, name,
            std::move(extra));
        EXPECT_TRUE(h.settle());
        const std::string after = h.store().folder(id)->profile;
        EXPECT_EQ(folder("Taxes").profile, after);
        // Each filing starts from the indexed profile, so cases do not mix.
        IndexedFolder reset = *h.store().folder(id);
        reset.profile = before;
        h.store().upsertFolder(reset);
        std::vector<IndexedFolder> folders = h.index().folders().copies();
        for (IndexedFolder& f : folders) {
            if (f.id == id) f.profile = before;
        }
        h.index().setFolders(folders);
        return after.size() > before.size() ? after.substr(before.size()) : "";
    }
};

TEST_F(Learning, TheTermTableOfAFiling) {
    FileFeatures text;
    text.entities = {"Harbour Trust"};
    text.tokens = {"harbour", "statement", "inv12345678", "lighthouse"};
    struct Case {
        const char* name;
        const FileFeatures* features;
        std::vector<std::string> extra;
        const char* learned;
    };
    const std::vector<Case> cases{
        // A year counts; five digits in a row do not.
        {"2024 Rates 00123456.pdf", nullptr, {}, " . 2024 rates"},
        // Capitals of the name count, in lower case; the same word in lower case does not.
        {"IRS Lighthouse.pdf", nullptr, {}, " . irs lighthouse"},
        {"irs lighthouse.pdf", nullptr, {}, " . lighthouse"},
        // The name, the names found and the text count together, most often first, ties in
        // text order; words naming a kind of document ("statement") are never learned.
        {"Harbour.pdf", &text, {}, " . harbour lighthouse trust"},
        {"Okapi.txt", nullptr, {"zephyr"}, " . okapi zephyr"},
        // Nothing countable teaches nothing.
        {"a b.pdf", nullptr, {}, ""},
    };
    for (const Case& test : cases)
        EXPECT_EQ(learnedFrom(test.name, test.features, test.extra), test.learned) << test.name;
}

TEST_F(Learning, TermsCommonAcrossTheIndexAreNotLearned) {
    // 150 folders, six of whose profiles hold "zebra": more than five, so it is not rare.
    std::vector<IndexedFolder> folders = h.index().folders().copies();
    for (int i = 0; i < 146; ++i) {
        IndexedFolder extra;
        extra.id = extra.path = home.path("virtual/" + std::to_string(i));
        extra.name = std::to_string(i);
        extra.profile = i < 6 ? "zebra crossing" : "nothing here";
        folders.push_back(extra);
    }
    ASSERT_LT(folders.size(), 200u);
    h.index().setFolders(folders);
    EXPECT_EQ(learnedFrom("zebra crossing.pdf", nullptr), "");
    EXPECT_EQ(learnedFrom("zebra okapi.pdf", nullptr), " . okapi");
}

TEST_F(Learning, ForAFolderNotInTheIndexNothingHappens) {
    h.filing().learnFromFiling(home.path("nowhere"), std::nullopt, "Lighthouse.pdf", {});
    EXPECT_TRUE(c().isSettled());
}

}  // namespace
}  // namespace qv::TestSupport

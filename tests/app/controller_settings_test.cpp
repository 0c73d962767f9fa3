// What the settings screen asks of the controller: the two resets, the window that opens for a
// caught file only when the user wants it, the tray item and the never-suggest list. Headless
// over a temporary home with the real database, settings file and watchers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ControllerHarness.h"
#include "crash/CrashFiles.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;

class ControllerSettings : public ::testing::Test {
protected:
    ControllerSettings() {
        documents = home.folder("home/Documents");
        taxes = home.folder("home/Documents/Taxes");
        acme = home.folder("home/Documents/Clients/Acme");
    }

    // Documents as the one local place, onboarding done, then started and settled.
    AppController& startIndexed() {
        {
            AppController& c = h.make();
            c.settings().set(Settings::localFolderPaths, {documents});
            c.settings().set(Settings::onboardingDone, true);
        }
        AppController& c = h.start();
        EXPECT_TRUE(h.settle());
        return c;
    }

    // A filing into Taxes that taught something: learned terms, a count, keywords, the filing
    // event with its words and guess, and the settings learning keeps.
    void learnSomething(AppController& c) {
        h.index().storeLearnedTerms(taxes, "lighthouse");
        ASSERT_TRUE(h.settle());
        c.store().recordFiling(taxes, std::chrono::system_clock::now());
        c.store().setKeywords({"tax"}, taxes);
        const FilingEvent event{"E1", std::chrono::system_clock::now(), "a.pdf", taxes, "Taxes",
                                taxes + "/a.pdf", home.path("home/Downloads/a.pdf"),
                                FilingAction::filed};
        c.store().appendEvent(event);
        c.store().recordFilingWords("E1", {"lighthouse"});
        c.store().recordGuess("E1", taxes, true);
        c.settings().set(Settings::recentFolderIDs, {taxes});
        c.settings().set(Settings::pinnedFolderIDs, {taxes});
        c.settings().set(Settings::declinedProposals, {taxes + "|tax"});
        c.settings().set(Settings::neverSuggestPaths, {acme});
        c.settings().setSourceRule("bank.example", taxes);
    }

    ControllerHarness h;
    TemporaryHome& home = h.home;
    std::string documents;
    std::string taxes;
    std::string acme;
};

TEST_F(ControllerSettings, ForgettingClearsWhatFilingsTaughtAndKeepsTheHistory) {
    AppController& c = startIndexed();
    learnSomething(c);
    const IndexedFolder acmeBefore = *c.store().folder(acme);

    c.forgetLearned();
    ASSERT_TRUE(h.settle());

    for (const IndexedFolder& folder : {*c.store().folder(taxes), *findFolder(h.index().folders(), taxes)}) {
        EXPECT_EQ(folder.profile.find("lighthouse"), std::string::npos);
        EXPECT_EQ(folder.filedCount, 0);
        EXPECT_EQ(folder.lastFiledAt, std::nullopt);
        EXPECT_TRUE(folder.keywords.empty());
    }
    // A folder that had learned nothing keeps its profile and vector.
    EXPECT_EQ(*c.store().folder(acme), acmeBefore);
    EXPECT_EQ(c.store().guessRecord(), (Store::GuessRecord{0, 0}));
    const std::vector<Store::FilingWords> filings = c.store().filingWords(std::nullopt);
    ASSERT_EQ(filings.size(), 1u);  // the filing stays, without its words
    EXPECT_EQ(filings[0].words, std::nullopt);
    EXPECT_EQ(c.store().recentEvents(10).size(), 1u);
    for (const auto* key : {&Settings::recentFolderIDs, &Settings::pinnedFolderIDs,
                            &Settings::declinedProposals, &Settings::neverSuggestPaths})
        EXPECT_TRUE(c.settings().get(*key).empty()) << key->name;
    EXPECT_TRUE(c.settings().get(Settings::sourceRules).empty());
    const auto since = c.settings().get(Settings::learningSince);
    ASSERT_TRUE(since.has_value());
    EXPECT_LT(std::chrono::abs(*since - h.clock->now()), std::chrono::milliseconds(1));
    EXPECT_EQ(c.settings().get(Settings::localFolderPaths), std::vector<std::string>{documents});
}

TEST_F(ControllerSettings, ForgettingRightAfterALearningStepForgetsThatStepToo) {
    AppController& c = startIndexed();
    {
        WorkBlock block(c);
        h.index().storeLearnedTerms(taxes, "lighthouse");
        c.forgetLearned();
        block.release();
        ASSERT_TRUE(h.settle());
    }
    EXPECT_EQ(c.store().folder(taxes)->profile.find("lighthouse"), std::string::npos);
    EXPECT_EQ(findFolder(h.index().folders(), taxes)->profile.find("lighthouse"), std::string::npos);
}

TEST_F(ControllerSettings, StartingOverLeavesNothingOfTheOldStateButTheFiles) {
    AppController& c = startIndexed();
    learnSomething(c);
    const std::string extra = home.folder("home/Scans");
    c.settings().set(Settings::watchFolderPaths, {extra});
    c.settings().set(Settings::hiddenRootIDs, {"/elsewhere"});
    c.settings().set(Settings::customCloudRoots, {{home.folder("home/Box"), "box"}});
    c.settings().set(Settings::cloudScopes, {{documents, {taxes}}});
    c.settings().set(Settings::renameEnabled, false);
    c.settings().set(Settings::openWindowOnLanding, false);
    c.settings().set(Settings::crashServiceBaseURL, "https://crash.example/");
    c.setAppearance(QStringLiteral("light"));
    c.setFollowSystemAppearanceFlag(true);
    c.settings().setReduceSizeByDefault(true);
    c.settings().setReduceTargetMB(2);
    c.setShowMenuBarItem(false);
    const std::string waiting = home.file("home/Downloads/waiting.pdf");
    h.captureQueue().enqueue({waiting}, true);
    ASSERT_EQ(h.captureQueue().currentFile(), waiting);
    ASSERT_FALSE(c.settings().get(Settings::pendingQueuePaths).empty());
    h.watching().toggleWatching();  // paused
    const std::string crashes = CrashFiles::crashFolder();
    fs::create_directories(crashes);
    std::ofstream(crashes + "/1767225600-signal.crash") << "report";
    std::ofstream(crashes + "/1767225601-exception.tried1.crash") << "report";
    ASSERT_TRUE(h.settle());

    // A read of the old places, asked for just before, must not bring their folders back.
    {
        WorkBlock block(c);
        h.index().reindex();
        c.startOver();
        block.release();
        ASSERT_TRUE(h.settle());
    }

    EXPECT_TRUE(c.store().allFolders().empty());
    EXPECT_TRUE(c.store().recentEvents(10).empty());
    EXPECT_EQ(c.store().guessRecord(), (Store::GuessRecord{0, 0}));
    EXPECT_TRUE(c.store().filingWords(std::nullopt).empty());
    EXPECT_TRUE(h.index().folders().empty());
    EXPECT_TRUE(c.filing().recentEvents().empty());
    EXPECT_TRUE(h.index().roots().empty());
    EXPECT_EQ(h.index().indexState().kind, FolderIndex::IndexStateKind::empty);

    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_TRUE(h.captureQueue().recentlySkipped().empty());
    EXPECT_TRUE(fs::exists(waiting));  // the file stays where it landed
    EXPECT_TRUE(c.settings().get(Settings::pendingQueuePaths).empty());

    for (const auto* key : {&Settings::localFolderPaths, &Settings::watchFolderPaths,
                            &Settings::neverSuggestPaths, &Settings::recentFolderIDs,
                            &Settings::pinnedFolderIDs, &Settings::declinedProposals})
        EXPECT_TRUE(c.settings().get(*key).empty()) << key->name;
    EXPECT_TRUE(c.settings().get(Settings::hiddenRootIDs).empty());
    EXPECT_TRUE(c.settings().get(Settings::customCloudRoots).empty());
    EXPECT_TRUE(c.settings().get(Settings::cloudScopes).empty());
    EXPECT_TRUE(c.settings().get(Settings::sourceRules).empty());
    EXPECT_EQ(c.settings().get(Settings::defaultRootID), std::nullopt);
    EXPECT_EQ(c.settings().get(Settings::learningSince), std::nullopt);
    EXPECT_FALSE(c.settings().get(Settings::onboardingDone));
    EXPECT_TRUE(c.settings().get(Settings::renameEnabled));
    EXPECT_TRUE(c.settings().get(Settings::openWindowOnLanding));
    EXPECT_EQ(c.settings().get(Settings::appearance), "dusk");
    // Configuration placed from outside stays.
    EXPECT_EQ(c.settings().get(Settings::crashServiceBaseURL), "https://crash.example/");

    EXPECT_EQ(c.appearance(), "dusk");
    EXPECT_FALSE(c.followSystemAppearance());
    EXPECT_FALSE(c.settings().reduceSizeByDefault());
    EXPECT_EQ(c.settings().reduceTargetMB(), 10);
    EXPECT_TRUE(h.tray.isInstalled());
    EXPECT_TRUE(h.watching().isWatching());

    bool crashFileLeft = false;
    for (const auto& entry : fs::directory_iterator(crashes))
        crashFileLeft = crashFileLeft || entry.path().extension() == ".crash";
    EXPECT_FALSE(crashFileLeft);
    // Onboarding shows.
    EXPECT_TRUE(h.onboarding.shown);
    EXPECT_TRUE(c.onboardingActive());
}

TEST_F(ControllerSettings, StartingOverFindsAndReadsThePlacesAnew) {
    AppController& c = startIndexed();
    c.startOver();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.index().folders().empty());
    // Onboarding's "Start" seeds the starting places again, and they are read afresh.
    c.startFromOnboarding();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(findFolder(h.index().folders(), acme).has_value());
    EXPECT_TRUE(c.store().folder(acme).has_value());
}

TEST_F(ControllerSettings, ACaughtFileOpensTheWindowOnlyWhileThatIsWantedAndWatchingGoesOn) {
    AppController& c = startIndexed();
    c.settings().set(Settings::openWindowOnLanding, false);
    const std::size_t shownBefore = h.window.presentedActivating.size();
    const std::string first = home.file("home/Downloads/first.pdf");
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == first; }));
    EXPECT_EQ(h.window.presentedActivating.size(), shownBefore);
    EXPECT_TRUE(h.watching().isWatching());

    c.settings().set(Settings::openWindowOnLanding, true);
    h.captureQueue().leaveCurrent();
    const std::string second = home.file("home/Downloads/second.pdf");
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == second; }));
    ASSERT_GT(h.window.presentedActivating.size(), shownBefore);
    EXPECT_FALSE(h.window.presentedActivating.back());
}

TEST_F(ControllerSettings, TheTrayItemFollowsItsSwitchAndTheSetting) {
    AppController& c = h.start();
    c.setShowMenuBarItem(true);
    EXPECT_TRUE(h.tray.isInstalled());
    EXPECT_TRUE(c.settings().get(Settings::showMenuBarItem));
    c.setShowMenuBarItem(false);
    EXPECT_FALSE(h.tray.isInstalled());
    EXPECT_FALSE(c.settings().get(Settings::showMenuBarItem));
}

TEST_F(ControllerSettings, TheNeverSuggestListGrowsByTheChosenFoldersAndShrinksByPath) {
    AppController& c = h.start();
    const std::string scans = home.folder("home/Scans");
    const std::string old = home.folder("home/Old");
    h.picker.folders = {scans};
    c.suggestions().chooseFolderToNeverSuggest();
    h.picker.folders = {old, scans};  // one of them listed already
    c.suggestions().chooseFolderToNeverSuggest();
    EXPECT_EQ(c.settings().get(Settings::neverSuggestPaths), (std::vector<std::string>{scans, old}));
    h.picker.folders.clear();  // cancelled
    c.suggestions().chooseFolderToNeverSuggest();
    EXPECT_EQ(c.settings().get(Settings::neverSuggestPaths).size(), 2u);

    c.settings().set(Settings::neverSuggestPaths, {scans, old, scans});
    c.suggestions().suggestAgain(QString::fromStdString(scans));
    EXPECT_EQ(c.settings().get(Settings::neverSuggestPaths), std::vector<std::string>{old});
}

}  // namespace
}  // namespace qv::TestSupport

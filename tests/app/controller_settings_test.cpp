// What the settings screen asks of the controller: the two resets, the window that opens for a
// caught file only when the user wants it, the tray item and the never-suggest list. Headless
// over a temporary home with the real database, settings file and watchers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ControllerHarness.h"
#include "crash/CrashFiles.h"
#include "design/Palette.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;

// Runs the controller against a harness and checks what each reset, caught file or list change
// leaves behind. Most tests start from a home whose Documents folder has been read, and the reset
// tests change state away from its resting values first, so that an untouched value shows up. The
// same fact is often looked up in several places, because the database, the index in memory and
// the settings each keep their own copy. Work runs behind the calls, so a test settles or waits
// before it looks.
class ControllerSettings : public ::testing::Test {
protected:
    // Taxes and Acme both lie below Documents, so naming Documents as the one place is enough for
    // both to be indexed.
    ControllerSettings() {
        documents = home.folder("home/Documents");
        taxes = home.folder("home/Documents/Taxes");
        acme = home.folder("home/Documents/Clients/Acme");
    }

    // Documents as the one local place, onboarding done, then started and settled.
    AppController& startIndexed() {
        {
            h.make();
            // Set between make() and start(), so the controller already finds its place and a
            // finished onboarding when it starts.
            h.preferences().set(Settings::localFolderPaths, {documents});
            h.preferences().set(Settings::onboardingDone, true);
        }
        AppController& c = h.start();
        // An ASSERT macro returns without a value, which a function returning a reference can't
        // do. A failed settle is therefore recorded and the test runs on.
        EXPECT_TRUE(h.settle());
        return c;
    }

    // A filing into Taxes that taught something: learned terms, a count, keywords, the filing
    // event with its words and guess, and the settings learning keeps.
    void learnSomething() {
        h.index().storeLearnedTerms(taxes, "lighthouse");
        // Lets the stored terms arrive before the writes below. A failure here leaves only this
        // helper, not the test that called it.
        ASSERT_TRUE(h.settle());
        h.store().recordFiling(taxes, std::chrono::system_clock::now());
        h.store().setKeywords({"tax"}, taxes);
        const FilingEvent event{"E1", std::chrono::system_clock::now(), "a.pdf", taxes, "Taxes",
                                taxes + "/a.pdf", home.path("home/Downloads/a.pdf"),
                                FilingAction::filed};
        h.store().appendEvent(event);
        // Words and guess are tied to the filing by its id, E1, the one appended just above.
        h.store().recordFilingWords("E1", {"lighthouse"});
        h.store().recordGuess("E1", taxes, true);
        h.preferences().set(Settings::recentFolderIDs, {taxes});
        h.preferences().set(Settings::pinnedFolderIDs, {taxes});
        // An entry joins the folder's path and a keyword with a bar, here the same "tax" that was
        // set as the folder's keyword above.
        h.preferences().set(Settings::declinedProposals, {taxes + "|tax"});
        h.preferences().set(Settings::neverSuggestPaths, {acme});
        h.preferences().setSourceRule("bank.example", taxes);
    }

    ControllerHarness h;
    // Bound to a member of h, so it has to be declared after h: members are initialised in the
    // order of their declaration.
    TemporaryHome& home = h.home;
    std::string documents;
    std::string taxes;
    std::string acme;
};

TEST_F(ControllerSettings, ForgettingClearsWhatFilingsTaughtAndKeepsTheHistory) {
    AppController& c = startIndexed();
    learnSomething();
    // A copy taken before the reset, to compare the whole record with afterwards.
    const IndexedFolder acmeBefore = *h.store().folder(acme);

    c.forgetLearned();
    ASSERT_TRUE(h.settle());

    // Looks at the folder twice, as the database has it and as the index holds it in memory.
    // Clearing just one of them would fail here.
    for (const IndexedFolder& folder : {*h.store().folder(taxes), *findFolder(h.index().folders(), taxes)}) {
        EXPECT_EQ(folder.profile.find("lighthouse"), std::string::npos);
        EXPECT_EQ(folder.filedCount, 0);
        EXPECT_EQ(folder.lastFiledAt, std::nullopt);
        EXPECT_TRUE(folder.keywords.empty());
    }
    // A folder that had learned nothing keeps its profile and vector.
    EXPECT_EQ(*h.store().folder(acme), acmeBefore);
    EXPECT_EQ(h.store().guessRecord(), (Store::GuessRecord{0, 0}));
    const std::vector<Store::FilingWords> filings = h.store().filingWords(std::nullopt);
    ASSERT_EQ(filings.size(), 1u);  // the filing stays, without its words
    // The words are absent, which is not the same as an empty list of words.
    EXPECT_EQ(filings[0].words, std::nullopt);
    EXPECT_EQ(h.store().recentEvents(10).size(), 1u);
    for (const auto* key : {&Settings::recentFolderIDs, &Settings::pinnedFolderIDs,
                            &Settings::declinedProposals, &Settings::neverSuggestPaths})
        EXPECT_TRUE(h.preferences().get(*key).empty()) << key->name;
    EXPECT_TRUE(h.preferences().get(Settings::sourceRules).empty());
    // Forgetting notes its own moment by the harness clock. The comparison is strict: a difference
    // of 0.4 ms passes, one of a full millisecond fails.
    const auto since = h.preferences().get(Settings::learningSince);
    ASSERT_TRUE(since.has_value());
    EXPECT_LT(std::chrono::abs(*since - h.clock->now()), std::chrono::milliseconds(1));
    // The places to read are the user's choice, not something learned, so forgetting leaves them.
    EXPECT_EQ(h.preferences().get(Settings::localFolderPaths), std::vector<std::string>{documents});
}

TEST_F(ControllerSettings, ForgettingRightAfterALearningStepForgetsThatStepToo) {
    AppController& c = startIndexed();
    {
        // Holds the work back so that the learning step is still pending when forgetLearned() is
        // called. Without it the step could finish first and the overlap would go untested. It is
        // released before settling, since held work can't finish.
        WorkBlock block(h.work());
        h.index().storeLearnedTerms(taxes, "lighthouse");
        c.forgetLearned();
        block.release();
        ASSERT_TRUE(h.settle());
    }
    EXPECT_EQ(h.store().folder(taxes)->profile.find("lighthouse"), std::string::npos);
    EXPECT_EQ(findFolder(h.index().folders(), taxes)->profile.find("lighthouse"), std::string::npos);
}

TEST_F(ControllerSettings, StartingOverLeavesNothingOfTheOldStateButTheFiles) {
    AppController& c = startIndexed();
    learnSomething();
    const std::string extra = home.folder("home/Scans");
    h.preferences().set(Settings::watchFolderPaths, {extra});
    h.preferences().set(Settings::hiddenRootIDs, {"/elsewhere"});
    h.preferences().set(Settings::customCloudRoots, {{home.folder("home/Box"), "box"}});
    h.preferences().set(Settings::cloudScopes, {{documents, {taxes}}});
    // From here on each value differs from the one expected after the reset, such as "light"
    // against "dusk" or 2 MB against 10. The crash address is the exception: it has to come
    // through unchanged.
    h.preferences().set(Settings::renameEnabled, false);
    h.preferences().set(Settings::openWindowOnLanding, false);
    h.preferences().set(Settings::crashServiceBaseURL, "https://crash.example/");
    h.preferences().setAppearance(QStringLiteral("light"));
    h.preferences().setFollowSystemAppearance(true);
    h.preferences().setReduceSizeByDefault(true);
    h.preferences().setReduceTargetMB(2);
    h.preferences().setShowMenuBarItem(false);
    // Without these two starting points the closing checks on the tray item and the dark window
    // could pass with a reset that did nothing.
    ASSERT_FALSE(h.tray.isInstalled());
    ASSERT_FALSE(h.window.dark.back());
    const std::string waiting = home.file("home/Downloads/waiting.pdf");
    h.captureQueue().enqueue({waiting}, true);
    ASSERT_EQ(h.captureQueue().currentFile(), waiting);
    // The waiting file is also saved in the settings, so the reset has to empty both the queue and
    // its saved copy.
    ASSERT_FALSE(h.preferences().get(Settings::pendingQueuePaths).empty());
    h.watching().toggleWatching();  // paused
    const std::string crashes = CrashFiles::crashFolder();
    fs::create_directories(crashes);
    // Each temporary stream closes at the end of its statement, so the report is on disk before
    // the reset. Both names end in the extension ".crash", the one with ".tried1" in the middle
    // too, so the loop at the end would notice either.
    std::ofstream(crashes + "/1767225600-signal.crash") << "report";
    std::ofstream(crashes + "/1767225601-exception.tried1.crash") << "report";
    ASSERT_TRUE(h.settle());

    // A read of the old places, asked for just before, must not bring their folders back.
    {
        WorkBlock block(h.work());
        h.index().reindex();
        c.startOver();
        block.release();
        ASSERT_TRUE(h.settle());
    }

    // Here the history goes as well, unlike after forgetting. The database is checked first, then
    // the lists that the index and the filing side hold.
    EXPECT_TRUE(h.store().allFolders().empty());
    EXPECT_TRUE(h.store().recentEvents(10).empty());
    EXPECT_EQ(h.store().guessRecord(), (Store::GuessRecord{0, 0}));
    EXPECT_TRUE(h.store().filingWords(std::nullopt).empty());
    EXPECT_TRUE(h.index().folders().empty());
    EXPECT_TRUE(h.filing().recentEvents().empty());
    EXPECT_TRUE(h.index().roots().empty());
    EXPECT_EQ(h.index().indexState().kind, FolderIndex::IndexStateKind::empty);

    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_TRUE(h.captureQueue().recentlySkipped().empty());
    EXPECT_TRUE(fs::exists(waiting));  // the file stays where it landed
    EXPECT_TRUE(h.preferences().get(Settings::pendingQueuePaths).empty());

    for (const auto* key : {&Settings::localFolderPaths, &Settings::watchFolderPaths,
                            &Settings::neverSuggestPaths, &Settings::recentFolderIDs,
                            &Settings::pinnedFolderIDs, &Settings::declinedProposals})
        EXPECT_TRUE(h.preferences().get(*key).empty()) << key->name;
    EXPECT_TRUE(h.preferences().get(Settings::hiddenRootIDs).empty());
    EXPECT_TRUE(h.preferences().get(Settings::customCloudRoots).empty());
    EXPECT_TRUE(h.preferences().get(Settings::cloudScopes).empty());
    EXPECT_TRUE(h.preferences().get(Settings::sourceRules).empty());
    EXPECT_EQ(h.preferences().get(Settings::defaultRootID), std::nullopt);
    // Forgetting sets this time, while starting over leaves it unset.
    EXPECT_EQ(h.preferences().get(Settings::learningSince), std::nullopt);
    EXPECT_FALSE(h.preferences().get(Settings::onboardingDone));
    EXPECT_TRUE(h.preferences().get(Settings::renameEnabled));
    EXPECT_TRUE(h.preferences().get(Settings::openWindowOnLanding));
    EXPECT_EQ(h.preferences().get(Settings::appearance), "dusk");
    // Configuration placed from outside stays.
    EXPECT_EQ(h.preferences().get(Settings::crashServiceBaseURL), "https://crash.example/");

    EXPECT_EQ(h.appearance().choice(), "dusk");
    EXPECT_FALSE(h.appearance().followsSystem());
    EXPECT_EQ(h.appearance().colors(), Palette::dusk());
    // "dusk" is a dark look, so the last thing the window was told turns from false before the
    // reset to true.
    EXPECT_TRUE(h.window.dark.back());
    EXPECT_FALSE(h.preferences().reduceSizeByDefault());
    EXPECT_EQ(h.preferences().reduceTargetMB(), 10);
    EXPECT_TRUE(h.tray.isInstalled());
    // Watching was paused above, so the reset has to resume it.
    EXPECT_TRUE(h.watching().isWatching());

    bool crashFileLeft = false;
    // Only the reports may go, not their folder: iterating over a missing directory throws, and
    // that fails the test.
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
    // With the index shown to be empty, Acme can only turn up below through a new read.
    EXPECT_TRUE(h.index().folders().empty());
    // Onboarding's "Start" seeds the starting places again, and they are read afresh.
    c.startFromOnboarding();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(findFolder(h.index().folders(), acme).has_value());
    EXPECT_TRUE(h.store().folder(acme).has_value());
}

TEST_F(ControllerSettings, ACaughtFileOpensTheWindowOnlyWhileThatIsWantedAndWatchingGoesOn) {
    startIndexed();
    h.preferences().set(Settings::openWindowOnLanding, false);
    // Starting may have presented the window already, so the test compares with this count rather
    // than with zero.
    const std::size_t shownBefore = h.window.presentedActivating.size();
    const std::string first = home.file("home/Downloads/first.pdf");
    // The real watcher reports in its own time. Checking the window before the file is current
    // would pass without proving anything.
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == first; }));
    EXPECT_EQ(h.window.presentedActivating.size(), shownBefore);
    EXPECT_TRUE(h.watching().isWatching());

    h.preferences().set(Settings::openWindowOnLanding, true);
    // Clears the first file out of the way so that the second can become the current one.
    h.captureQueue().leaveCurrent();
    const std::string second = home.file("home/Downloads/second.pdf");
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == second; }));
    // Has to be an ASSERT: a count above shownBefore means the list isn't empty, which back() on
    // the next line relies on.
    ASSERT_GT(h.window.presentedActivating.size(), shownBefore);
    EXPECT_FALSE(h.window.presentedActivating.back());
}

TEST_F(ControllerSettings, TheNeverSuggestListGrowsByTheChosenFoldersAndShrinksByPath) {
    h.start();
    const std::string scans = home.folder("home/Scans");
    const std::string old = home.folder("home/Old");
    h.picker.folders = {scans};
    h.suggestions().chooseFolderToNeverSuggest();
    h.picker.folders = {old, scans};  // one of them listed already
    h.suggestions().chooseFolderToNeverSuggest();
    // The listed folder keeps its place and only the new one is appended: {scans} and a choice of
    // {old, scans} give {scans, old}.
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths), (std::vector<std::string>{scans, old}));
    h.picker.folders.clear();  // cancelled
    h.suggestions().chooseFolderToNeverSuggest();
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths).size(), 2u);

    // Written straight into the settings to get a duplicate. suggestAgain() has to remove each
    // matching entry, not just the first, so {scans, old, scans} becomes {old}.
    h.preferences().set(Settings::neverSuggestPaths, {scans, old, scans});
    h.suggestions().suggestAgain(QString::fromStdString(scans));
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths), std::vector<std::string>{old});
}

}  // namespace
}  // namespace qv::TestSupport

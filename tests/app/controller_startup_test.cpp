// Start-up, the shared state of the controller, watching and the launch sequence, driven
// headless over a temporary home; one test follows a PDF from Downloads to the current file.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "ControllerHarness.h"
#include "QtMessages.h"
#include "core/ProcessTree.h"
#include "core/features_fixtures.h"
#include "design/Palette.h"
#include "fakes/FakeFolderNameQuery.h"
#include "fakes/FakeSecretStore.h"
#include "platform/ConfinedProcess.h"
#include "shell/LaunchSequence.h"
#include "shell/TrayTexts.h"
#include "storage/Database.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;

// The static counter outlives the call, so the third event made is "E3", stamped three seconds
// after the current time. Ids stay unique within the process, and events made back to back get
// clearly different timestamps, which the newest-first checks below rely on.
FilingEvent event(const std::string& folderID, FilingAction action) {
    static int next = 0;
    FilingEvent made;
    made.id = "E" + std::to_string(++next);
    made.timestamp = std::chrono::system_clock::now() + std::chrono::seconds(next);
    made.sourceName = "a.pdf";
    made.destinationFolderID = folderID;
    made.action = action;
    return made;
}

class Startup : public ::testing::Test {
protected:
    ControllerHarness h;
    // Binds to a member of `h`, so it must stay declared after `h`: members are initialised in
    // declaration order.
    TemporaryHome& home = h.home;
};

// Follows the chain in the order it happens: watcher, queue, window, feature reading. Queueing and
// reading finish at different moments, so each has its own wait.
TEST_F(Startup, APdfLandingInDownloadsBecomesTheCurrentFileWithItsFeaturesRead) {
    home.folder("home/Documents/Taxes/2024");
    home.folder("home/Documents/Clients/Harbour Bank");
    home.folder("home/Desktop");
    {
        // The preference is written before `start()`, because start-up reads it to decide what to
        // do.
        h.make();
        h.preferences().set(Settings::onboardingDone, true);
    }
    h.start();
    ASSERT_TRUE(h.settle());
    // `watcher()` is null while watching is paused, so the pointer is tested before it is used.
    ASSERT_TRUE(h.watching().watcher() && h.watching().watcher()->isWatching());
    // The line names Downloads and counts the other watched folders. Here that is the inbox alone,
    // hence "+1".
    EXPECT_EQ(h.watching().watchingLine(), "Watching Downloads +1");

    // Written once the watcher is running, so it is the landing that gets noticed and not a file
    // that was there at start-up.
    const std::string pdf = home.file(
        "home/Downloads/statement.pdf",
        pdfWithPages({{"Harbour Bank", "Account statement for March 2024", "Ann Example"}}));
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == pdf; }));
    // A landing file presents the window without activating it. The launch sequence, by contrast,
    // presents it with true.
    EXPECT_EQ(h.window.presentedActivating.back(), false);
    // `lastFeatures()` stays empty until the file has been read, so it must be waited for before
    // the next line dereferences it.
    ASSERT_TRUE(waitUntil([&] { return h.suggestions().lastFeatures().has_value(); }));
    const FileFeatures& read = *h.suggestions().lastFeatures();
    EXPECT_EQ(read.filename, "statement.pdf");
    EXPECT_EQ(read.kind, FileKind::pdf);
    EXPECT_NE(read.textSnippet.find("Account statement for March 2024"), std::string::npos);
    EXPECT_FALSE(read.tokens.empty());
    // The index the ranking will choose from was read meanwhile.
    const SharedFolders folders = h.index().activeFolders();
    EXPECT_TRUE(std::any_of(folders.begin(), folders.end(), [&](const SharedFolder& f) {
        return f->path == home.path("home/Documents/Clients/Harbour Bank");
    }));
    // The queue is mirrored into the preferences, which is where a later launch finds the files
    // still waiting.
    EXPECT_EQ(h.preferences().get(Settings::pendingQueuePaths), std::vector<std::string>{pdf});
}

TEST_F(Startup, OnADesktopInAnotherLanguageItsOwnFoldersAreTheUsersFolders) {
    // Has to exist before the controller is made, since the user's folders are looked up from it.
    home.file("home/.config/user-dirs.dirs",
              "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
              "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n");
    // Takes away the folder with the English name, so code that fell back to "Downloads" would
    // find nothing there. `fs::remove` deletes a directory only while it is empty.
    fs::remove(home.path("home/Downloads"));
    const std::string downloads = home.folder("home/Téléchargements");
    const std::string documents = home.folder("home/Mes documents");
    const std::string desktop = home.folder("home/Bureau");
    home.folder("home/Mes documents/Impôts");
    {
        h.make();
        h.preferences().set(Settings::onboardingDone, true);
    }
    AppController& c = h.start();
    ASSERT_TRUE(h.settle());
    // Access counts as granted, so the starting places are the desktop's own folders.
    EXPECT_EQ(h.preferences().get(Settings::localFolderPaths),
              (std::vector<std::string>{documents, desktop}));
    EXPECT_TRUE(findFolder(h.index().folders(), documents + "/Impôts").has_value());
    EXPECT_EQ(h.watching().userFolders().downloads, downloads);
    const std::vector<std::string> watched = h.watching().watchedFolders();
    EXPECT_NE(std::find(watched.begin(), watched.end(), downloads), watched.end());
    // Starts as false, so the final check passes only if the callback really ran and reported
    // true. The callback writes to this local, hence the settling before the test ends.
    bool listed = false;
    c.requestDownloadsAccess([&](bool granted) { listed = granted; });
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(listed);
}

// Seeding walks the filings from newest to oldest, skips those undone, keeps a folder once and
// stops at twelve. In the first case the newest is a, then c is skipped as undone, then comes b,
// and the oldest a is a repeat: the result is a, b.
TEST_F(Startup, TheRecentFoldersAreSeededFromTheFilingsOnlyWhenNoneAreStored) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, FilingAction>> oldestFirst;
        std::vector<std::string> stored;
        std::vector<std::string> expected;
    };
    std::vector<std::pair<std::string, FilingAction>> forty;
    for (int i = 0; i < 40; ++i) forty.emplace_back("f" + std::to_string(i), FilingAction::filed);
    std::vector<std::string> newestTwelve;
    // Runs from 39 down to 28, which makes twelve ids, newest first, the same order the seeding
    // produces.
    for (int i = 39; i > 27; --i) newestTwelve.push_back("f" + std::to_string(i));
    const std::vector<Case> cases{
        {"filings and a put-back",
         {{"a", FilingAction::filed},
          {"b", FilingAction::filed},
          {"c", FilingAction::undone},
          {"a", FilingAction::filed}},
         {},
         {"a", "b"}},
        {"no filings", {}, {}, {}},
        {"stored already", {{"a", FilingAction::filed}}, {"x", "y"}, {"x", "y"}},
        {"more folders than kept", forty, {}, newestTwelve},
    };
    for (const Case& c : cases) {
        // A new harness for each case, so that the events and preferences of one case cannot seed
        // the next.
        ControllerHarness fresh;
        {
            fresh.make();
            for (const auto& [folder, action] : c.oldestFirst)
                fresh.store().appendEvent(event(folder, action));
            // An empty list is written too, and it counts as nothing stored: the first case is
            // still seeded from its filings.
            fresh.preferences().set(Settings::recentFolderIDs, c.stored);
        }
        fresh.start();
        EXPECT_EQ(fresh.preferences().get(Settings::recentFolderIDs), c.expected) << c.name;
        EXPECT_TRUE(fresh.table().defaults().object("recentFolderIDs").has_value());
    }
}

// Choices are compared exactly. "dark" is a valid choice, as the end of this test shows, while
// "Dark" is as unknown as "blue" and falls back to dusk.
TEST_F(Startup, AnUnknownStoredAppearanceIsDuskAndEveryChoiceIsStored) {
    for (const std::optional<std::string>& stored :
         {std::optional<std::string>("Dark"), std::optional<std::string>("blue"),
          std::optional<std::string>()}) {
        {
            h.make();
            if (stored) {
                h.preferences().set(Settings::appearance, *stored);
            } else {
                // The same home serves all rounds of the loop, so the value left by the round
                // before must be removed to test the case of no stored value.
                h.table().defaults().remove("appearance");
            }
        }
        h.start();
        EXPECT_EQ(h.appearance().choice(), "dusk");
        EXPECT_EQ(h.appearance().colors(), Palette::dusk());
    }
    Appearance& appearance = h.appearance();
    // The spy counts from here on, so whatever start-up announced does not enter the count.
    QSignalSpy announced(&appearance, &Appearance::choiceChanged);
    appearance.choose(QStringLiteral("light"));
    appearance.choose(QStringLiteral("light"));  // chosen already: nothing to announce
    EXPECT_EQ(announced.count(), 1);
    EXPECT_EQ(h.preferences().get(Settings::appearance), "light");
    // The fallback applies to new choices as well: what gets stored is the valid name "dusk", not
    // the text passed in.
    appearance.choose(QStringLiteral("Dark"));
    EXPECT_EQ(h.preferences().get(Settings::appearance), "dusk");

    // Following the system picks its mode; stopping keeps the appearance.
    appearance.choose(QStringLiteral("light"));
    // The system turns dark while the choice is light. Giving up following must leave it light,
    // and following again must pick dark at once, without a further change of the system.
    ASSERT_TRUE(h.turnSystemDark(true));
    appearance.setFollowsSystem(false);
    EXPECT_EQ(appearance.choice(), "light");
    EXPECT_FALSE(h.preferences().get(Settings::followSystemAppearance));
    appearance.setFollowsSystem(true);
    EXPECT_EQ(appearance.choice(), "dark");
    EXPECT_TRUE(appearance.followsSystem());
    EXPECT_TRUE(h.preferences().get(Settings::followSystemAppearance));
}

TEST_F(Startup, OnboardingIsNeededUntilDoneOrFilingsExistAndThePreviewNeedsExactlyOne) {
    {
        // Unsets the variable for this scope, so a value in the environment of the test run cannot
        // force onboarding.
        ScopedVariable preview("WENDIX_SHOW_ONBOARDING", std::nullopt);
        AppController& c = h.start();
        EXPECT_TRUE(c.needsOnboarding());
        // Stored for the second start: one filing is enough to make onboarding unnecessary, and
        // that start then records it as done in the preferences.
        h.store().appendEvent(event("/f", FilingAction::filed));
    }
    {
        ScopedVariable preview("WENDIX_SHOW_ONBOARDING", std::nullopt);
        AppController& c = h.start();
        EXPECT_FALSE(c.needsOnboarding());
        EXPECT_TRUE(h.preferences().get(Settings::onboardingDone));
    }
    // Start-up's work reads the environment; the switch below changes it only once that is done.
    ASSERT_TRUE(h.settle());
    // The switch is compared as text with "1". "01" and " 1" are here because reading the value as
    // a number would accept them.
    for (const char* value : {"true", "yes", "01", " 1"}) {
        ScopedVariable preview("WENDIX_SHOW_ONBOARDING", std::string(value));
        EXPECT_FALSE(AppController::onboardingPreview()) << value;
        EXPECT_FALSE(h.controller().needsOnboarding()) << value;
    }
    // With onboarding already recorded as done, only the preview switch can still make it
    // necessary.
    ScopedVariable preview("WENDIX_SHOW_ONBOARDING", std::string("1"));
    EXPECT_TRUE(h.controller().needsOnboarding());
}

TEST_F(Startup, TheHostedStatusFollowsTheKeyAndTheSwitchIsExactlyOne) {
    {
        ScopedVariable key("ANTHROPIC_API_KEY", std::string("sk-test"));
        AppController& c = h.start();
        // The status is worked out in the background, so the work must finish before the scope
        // ends and the variable is put back.
        ASSERT_TRUE(h.settle());
        EXPECT_TRUE(c.hostedConfigured());
    }
    {
        ScopedVariable key("ANTHROPIC_API_KEY", std::nullopt);
        // The running controller notices the missing key only when asked to refresh; no restart is
        // needed.
        h.controller().refreshHostedStatus();
        ASSERT_TRUE(h.settle());
        EXPECT_FALSE(h.controller().hostedConfigured());
    }
    // "11" is among them because a check of the first character alone would accept it.
    for (const char* value : {"true", "0", "11", ""}) {
        ScopedVariable rerank("WENDIX_HOSTED_RERANK", std::string(value));
        EXPECT_FALSE(hostedRerankAvailable()) << value;
    }
    ScopedVariable rerank("WENDIX_HOSTED_RERANK", std::string("1"));
    EXPECT_TRUE(hostedRerankAvailable());
}

TEST_F(Startup, TheLaunchSequenceShowsTheWindowAndTheBadgeFollowsEveryChangeOfTheQueue) {
    const std::string a = home.file("home/Downloads/a.pdf"), b = home.file("home/Downloads/b.pdf");
    {
        // This first controller only serves to write the preferences. The one made next finds the
        // pending file in them and goes through the launch sequence in place of `start()`.
        h.make();
        h.preferences().set(Settings::pendingQueuePaths, {a});
        h.preferences().set(Settings::onboardingDone, true);
    }
    AppController& c = h.make();
    FakeBadge badge;
    runLaunchSequence(c, h.captureQueue(), badge);
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{a});
    // Compares the whole history of counts, so a second update or a leading zero would fail as
    // well.
    EXPECT_EQ(badge.counts, std::vector<int>{1});  // the restored file is counted at once
    EXPECT_TRUE(h.tray.installed);
    EXPECT_EQ(h.window.presentedActivating.back(), true);

    h.window.active = false;
    const std::string d = home.file("home/Downloads/d.pdf");
    // Two files join the restored one, which makes the three expected of both the badge and the
    // tray.
    h.captureQueue().enqueue({b, d}, false);
    EXPECT_EQ(badge.counts.back(), 3);
    ASSERT_FALSE(h.tray.states.empty());
    EXPECT_EQ(h.tray.states.back().waiting, 3);
    EXPECT_TRUE(h.tray.states.back().watching);
    // A file joining the back of the queue changes no current file; the badge keeps up with the
    // tray all the same.
    h.window.active = true;
    // Read here and not assumed, since the earlier additions may have changed which of the three
    // files is current.
    const std::string current = h.captureQueue().currentFile().value();
    h.captureQueue().enqueue({home.file("home/Downloads/e.pdf")}, false);
    EXPECT_EQ(h.captureQueue().currentFile(), current);
    EXPECT_EQ(h.tray.states.back().waiting, 4);
    EXPECT_EQ(badge.counts.back(), 4);
    // Four files wait by now: a, b, d and e. Leaving the current one four times empties the queue,
    // and the badge must go down to zero with it.
    for (int i = 0; i < 4; ++i) h.captureQueue().leaveCurrent();
    EXPECT_EQ(badge.counts.back(), 0);

    // With the item switched off in the settings, none is installed.
    ControllerHarness other;
    other.make();
    other.preferences().set(Settings::showMenuBarItem, false);
    FakeBadge otherBadge;
    AppController& otherController = other.make();
    runLaunchSequence(otherController, other.captureQueue(), otherBadge);
    EXPECT_FALSE(other.tray.installed);
}

TEST_F(Startup, TheWindowComesBeforeTheIndexAndADocumentWaitingByThenIsRankedOnceItIsIn) {
    const std::string taxes = home.folder("home/Documents/Taxes");
    {
        // This first run reads the folders and stores the index. The second controller then has
        // something to load, and the test can hold that load back.
        h.make();
        h.preferences().set(Settings::onboardingDone, true);
    }
    h.start();
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(findFolder(h.index().folders(), taxes).has_value());
    const std::string pdf =
        home.file("home/Downloads/return.pdf", pdfWithPages({{"Taxes 2024", "Income tax return"}}));
    h.preferences().set(Settings::pendingQueuePaths, {pdf});

    AppController& c = h.make();
    // Holds the work queue before the launch begins; taken any later, the index might load before
    // the checks below.
    auto block = std::make_unique<WorkBlock>(h.work());
    // The fake window outlives the first controller and keeps its history, so only a growing count
    // proves that this launch showed the window.
    const std::size_t shownBefore = h.window.presentedActivating.size();
    FakeBadge badge;
    runLaunchSequence(c, h.captureQueue(), badge);
    // Shown while the stored index is still on its way; the document waits, ranked over nothing.
    ASSERT_GT(h.window.presentedActivating.size(), shownBefore);
    EXPECT_EQ(h.window.presentedActivating.back(), true);
    EXPECT_FALSE(h.index().isLoaded());
    EXPECT_TRUE(h.index().folders().empty());
    EXPECT_EQ(h.captureQueue().currentFile(), pdf);
    EXPECT_TRUE(h.suggestions().ranking().empty());

    // Lets the queued load run. The ranking follows the load and is waited for separately, because
    // `isLoaded()` can be true before any suggestion is there.
    block->release();
    ASSERT_TRUE(waitUntil([&] { return h.index().isLoaded(); }));
    EXPECT_TRUE(findFolder(h.index().folders(), taxes).has_value());
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(h.suggestions().ranking().begin(), h.suggestions().ranking().end(),
                           [&](const Suggestion& s) { return s.id() == taxes; });
    }));
    ASSERT_TRUE(h.settle());
}

TEST_F(Startup, TheWatchingLineAndThePause) {
    const std::string extra = home.folder("home/Scans");
    {
        h.make();
        // One folder exists and one does not. Both stay in the preferences and in the count, but
        // only the existing one appears in `watchedFolders()`.
        h.preferences().set(Settings::watchFolderPaths, {extra, home.path("home/missing")});
        h.preferences().set(Settings::watchDownloads, false);
    }
    AppController& c = h.start();
    EXPECT_EQ(h.watching().watcher(), nullptr);
    EXPECT_EQ(h.watching().watchingLine(), "Paused");
    h.watching().toggleWatching();
    // The three are the inbox, the extra folder and the missing one; Downloads is named and not
    // counted.
    EXPECT_EQ(h.watching().watchingLine(), "Watching Downloads +3");  // the missing folder counts too
    EXPECT_EQ(h.watching().watchedFolders(),
              (std::vector<std::string>{home.path("home/Downloads"), home.folders().inbox, extra}));
    h.watching().toggleWatching();
    EXPECT_EQ(h.watching().watchingLine(), "Paused");

    // A file landing while paused is not caught later.
    home.file("home/Downloads/while-paused.pdf");
    // Nothing is expected to happen, so there is no condition to wait for. The pause gives a
    // wrongly caught file time to show up.
    spin(std::chrono::milliseconds(300));
    // Removing a watch folder resumes watching, also for a path that was not listed.
    h.watching().removeWatchFolder(QStringLiteral("/not/listed"));
    EXPECT_TRUE(h.watching().isWatching());
    // A second pause after watching resumes: the files already lying in the folder must not be
    // picked up then either.
    spin(std::chrono::milliseconds(300));
    EXPECT_TRUE(h.captureQueue().files().empty());
    // Still both entries, as the path asked to be removed was not in the list.
    EXPECT_EQ(h.preferences().get(Settings::watchFolderPaths).size(), 2u);

    // Adding a listed folder changes nothing; a new one is appended and watched.
    int rebuilt = 0;
    // Connected only now, so the changes made by toggling and removing above are not counted.
    QObject::connect(&h.watching(), &Watching::watchingChanged, &c, [&] { ++rebuilt; });
    h.picker.folder = extra;
    h.watching().addWatchFolder();
    EXPECT_EQ(rebuilt, 0);
    const std::string more = home.folder("home/More");
    h.picker.folder = more;
    h.watching().addWatchFolder();
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(h.preferences().get(Settings::watchFolderPaths).size(), 3u);
    EXPECT_EQ(h.preferences().get(Settings::watchFolderPaths).back(), more);
    // `watchedPaths()` still holds the missing folder, unlike `watchedFolders()`.
    EXPECT_TRUE(h.watching().watchedPaths().contains(home.path("home/missing")));

    const std::string caught = home.file("home/More/new.pdf");
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == caught; }));
}

// Downloads deleted and made again: the line says it waits for it meanwhile, and what lands in it
// afterwards is caught again.
TEST_F(Startup, DownloadsDeletedAndMadeAgainIsWatchedAgain) {
    AppController& c = h.start();
    ASSERT_TRUE(h.settle());
    const std::string downloads = home.path("home/Downloads");
    // The line as the views read it each time they are told it changed.
    std::vector<QString> lines;
    // The line is read inside the signal handler, so the test also proves that it is up to date by
    // the time the change is announced.
    QObject::connect(&h.watching(), &Watching::watchingChanged, &c,
                     [&] { lines.push_back(h.watching().watchingLine()); });
    std::filesystem::remove_all(downloads);
    // The list may still be empty on the first looks, and `back()` on an empty vector is
    // undefined.
    ASSERT_TRUE(waitUntil(
        [&] { return !lines.empty() && lines.back() == "Waiting for Downloads to come back"; }));
    EXPECT_TRUE(h.watching().isWatching());

    home.folder("home/Downloads");
    ASSERT_TRUE(waitUntil([&] { return lines.back() == "Watching Downloads +1"; }));
    const std::string pdf = home.file("home/Downloads/Invoice.pdf", "%PDF-1.4");
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == pdf; }));
}

TEST_F(Startup, AWatchFolderThatIsDownloadsIsWatchedTwiceAndCatchesOnce) {
    {
        h.make();
        h.preferences().set(Settings::watchFolderPaths, {home.path("home/Downloads")});
    }
    h.start();
    // Downloads, the inbox and Downloads once more: the duplicate is not dropped from the list, so
    // the queue has to hold the file just once.
    EXPECT_EQ(h.watching().watchedFolders().size(), 3u);
    const std::string pdf = home.file("home/Downloads/once.pdf");
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == pdf; }));
    // The wait above ends at the first catch. This pause leaves time for a second one, which the
    // exact comparison below would reveal.
    spin(std::chrono::milliseconds(400));
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{pdf});
}

TEST_F(Startup, TheFirstListingOfDownloadsReportsWhetherItCouldList) {
    // Made but not started: the request for access works before start-up has run.
    AppController& c = h.make();
    // An optional tells "not answered yet" from "answered with false", which a plain bool could
    // not. It is reset before the second request, or that wait would end on the old answer.
    std::optional<bool> listed;
    c.requestDownloadsAccess([&](bool result) { listed = result; });
    ASSERT_TRUE(waitUntil([&] { return listed.has_value(); }));
    EXPECT_TRUE(*listed);
    fs::remove_all(home.path("home/Downloads"));
    listed.reset();
    c.requestDownloadsAccess([&](bool result) { listed = result; });
    ASSERT_TRUE(waitUntil([&] { return listed.has_value(); }));
    EXPECT_FALSE(*listed);
}

// A history that cannot be read no longer keeps the application from starting: it is set aside,
// a new one begins, and what happened is there to tell the user.
TEST_F(Startup, ADamagedHistoryIsSetAsideAndANewOneBegins) {
    const std::string database = Store::defaultDatabaseURL();
    // Must be in place before `start()` opens the store. The same bytes are expected again in the
    // file set aside, so it is moved and not altered.
    TempTree::writeFile(database, std::string(8192, 'x'));
    h.start();
    EXPECT_EQ(readFile(database + ".unreadable"), std::string(8192, 'x'));
    EXPECT_TRUE(h.filing().recentEvents().empty());
    {
        const EngineServices reopened =
            EngineServices::open(h.embedder, std::make_shared<FakeSecretStore>(), h.clock);
        EXPECT_FALSE(reopened.startupProblem.has_value());  // told once
    }
    h.drop();

    // Damaged a second time while ".unreadable" is taken. The next free name, ending in ".2", is
    // used, so the history kept first is not overwritten.
    TempTree::writeFile(database, "damaged again");
    EngineServices services =
        EngineServices::open(h.embedder, std::make_shared<FakeSecretStore>(), h.clock);
    ASSERT_TRUE(services.startupProblem.has_value());
    EXPECT_EQ(*services.startupProblem,
              "Wendix couldn't read its filing history, so it started a new one. The old history "
              "was kept as " + database + ".unreadable.2.");
    EXPECT_EQ(readFile(database + ".unreadable"), std::string(8192, 'x'));
    EXPECT_EQ(readFile(database + ".unreadable.2"), "damaged again");
    // The replacement has to be a working store, not merely an open file.
    EXPECT_NO_THROW(services.store->recentEvents(10));
}

// A folder list that cannot be read at start-up leaves a line in the log with the database's
// reason and a problem line for the user; the places are read again all the same.
TEST_F(Startup, AFolderListThatCannotBeReadIsLoggedAndTold) {
    AppController& c = h.make();
    // Done between making the controller and `bootstrap()`: the database itself still opens, and
    // only the reading of the folders fails.
    Database(Store::defaultDatabaseURL()).exec("ALTER TABLE folders RENAME TO folders_elsewhere");
    // Collects the log lines from here on, so it has to exist before `bootstrap()`.
    const QtMessages warnings;
    c.bootstrap();
    // The folder list loads on the work queue.
    ASSERT_TRUE(waitUntil([&] { return h.index().isLoaded(); }));
    // Only the beginning is compared, because the database's own reason follows it.
    EXPECT_TRUE(h.filing().status().startsWith(
        "Wendix couldn't read its folder list, so it's reading your folders again: "))
        << h.filing().status().toStdString();
    EXPECT_TRUE(h.filing().filingProblemText().contains("folders"));
    const QStringList lines = warnings.lines();
    EXPECT_EQ(lines.filter(QStringLiteral("qv.app: Couldn't read the stored folders: ")).size(), 1)
        << lines.join('\n').toStdString();
    EXPECT_TRUE(h.settle());
}

// The number waiting shows only while watching: with five waiting and watching off, the tooltip is
// the same as with none.
TEST(TrayItem, TheTooltipTellsWhetherItWatchesAndHowManyWait) {
    const std::pair<TrayState, QString> cases[] = {
        {{3, true, {}}, QStringLiteral("Wendix: 3 waiting to file")},
        {{1, true, {}}, QStringLiteral("Wendix: 1 waiting to file")},
        {{0, true, {}}, QStringLiteral("Wendix is watching")},
        {{0, false, {}}, QStringLiteral("Wendix is not watching")},
        {{5, false, {}}, QStringLiteral("Wendix is not watching")},
    };
    for (const auto& [state, tooltip] : cases) EXPECT_EQ(trayTexts::tooltip(state), tooltip);
}

TEST_F(Startup, TheFileIndexIsConnectedOffTheMainThread) {
    // Connecting waits on the session bus; the main thread must not.
    std::atomic<QThread*> connectedOn{nullptr};
    std::atomic<bool> connected{false};
    // Must be set before `start()`, which is what leads to the connecting.
    h.connectFileIndex = [&]() -> std::unique_ptr<FolderNameQuery> {
        connectedOn = QThread::currentThread();
        connected = true;
        return std::make_unique<FakeFolderNameQuery>();
    };
    h.start();
    ASSERT_TRUE(waitUntil([&] { return connected.load(); }));
    EXPECT_NE(connectedOn.load(), QThread::currentThread());
}

// The reading helpers this process started and that still run.
std::vector<pid_t> readingHelpers() {
    const std::optional<std::string> program = ConfinedProcess::program();
    std::vector<pid_t> helpers;
    for (const pid_t child : liveChildren(::getpid())) {
        std::error_code error;
        // A child may end between being listed and being looked at. With the error code the call
        // then returns an empty path instead of throwing, and the child is left out.
        if (program && fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error) ==
                           fs::path(*program))
            helpers.push_back(child);
    }
    return helpers;
}

TEST_F(Startup, StartUpStartsTheReadingHelperBeforeAnyDocumentLands) {
    // Whatever an earlier test started is stopped: only this start-up can start one now.
    for (const pid_t helper : readingHelpers()) {
        ::kill(helper, SIGKILL);
        // A killed process does not vanish at once, and one still ending could be counted as the
        // helper of this start-up.
        ASSERT_TRUE(processEnded(helper)) << helper;
    }
    h.start();
    ASSERT_TRUE(h.settle());
    // With no document in the queue, the one helper counted next can only come from start-up
    // itself.
    EXPECT_FALSE(h.captureQueue().currentFile().has_value());
    EXPECT_EQ(readingHelpers().size(), 1U);
}

}  // namespace
}  // namespace qv::TestSupport

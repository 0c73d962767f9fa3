// Update checks against a local feed: every outcome, the https-only rules, the schedule and the
// stored choice.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/DesignTestApp.h"
#include "fakes/StubHttpServer.h"
#include "core/TempTree.h"
#include "services/UpdateFeed.h"
#include "services/Updates.h"
#include "services/Preferences.h"
#include "storage/Settings.h"

namespace qv {
namespace {


// Runs the update checker against an HTTP server on this machine and compares the outcome, the
// text and the stored values it ends with. The checkers made in one test share the fixture's
// preferences, so a later one sees the choice and the time of the last check that an earlier one
// stored. A checker does nothing until it is started, and it reports the end of a check through a
// signal, so the tests wait with the event loop running. The last test compares version numbers
// without a server or a checker.
class UpdatesTest : public ::testing::Test {
protected:
    // The GUI application has to exist before a test creates a checker, because signals and timers
    // depend on its event loop.
    UpdatesTest()
        : table(std::make_shared<Settings>(tree.path("settings.json"))), settings(table) {
        TestSupport::ensureGuiApplication();
    }

    // A checker for version 1.2.0 reading the feed at `server`.
    std::unique_ptr<Updates> checkerFor(const StubHttpServer& server) {
        // The address is stored before the checker is created. Calling this again with another
        // server points the shared settings at that one.
        settings.set(Settings::updateFeedURL, server.baseAddress() + "/linux/feed.json");
        return std::make_unique<Updates>(settings, "1.2.0");
    }

    // Starts `updates` with scheduled checks off, runs one check by the user and waits for it.
    static void checkOnce(Updates& updates) {
        // Turned off before the start: with no check on record, start() would run a scheduled one
        // at once, and it would mix with the user's.
        updates.setAutomaticallyChecks(false);
        updates.start();
        // The spy is attached before the check starts, so the signal can't be missed.
        QSignalSpy finished(&updates, &Updates::checkFinished);
        updates.checkForUpdates();
        // The event loop hasn't run since the call, so the checker must have changed its state
        // within the call. A second check is refused meanwhile.
        EXPECT_EQ(updates.outcome(), Updates::Outcome::checking);
        EXPECT_FALSE(updates.canCheck());
        ASSERT_TRUE(TestSupport::waitUntil([&] { return finished.count() == 1; }, 15000));
        EXPECT_TRUE(updates.canCheck());
        EXPECT_TRUE(updates.lastCheckByUser());
    }

    // Members are built in this order, and each needs the one before: the table's file lies in the
    // tree, and the preferences work on the table.
    TestSupport::TempTree tree;
    std::shared_ptr<Settings> table;
    Preferences settings;
};

TEST_F(UpdatesTest, ANewerVersionIsAnnouncedWithItsPage) {
    // As text "1.10.0" would sort before "1.2.0". It is newer only when the parts are compared as
    // numbers, 10 against 2.
    StubHttpServer server({200, R"({"version": "1.10.0", "url": "https://example.org/wendix/1.10.0"})"});
    auto updates = checkerFor(server);
    EXPECT_FALSE(updates->lastChecked().isValid());
    checkOnce(*updates);
    EXPECT_EQ(updates->outcome(), Updates::Outcome::available);
    EXPECT_EQ(updates->latestVersion(), "1.10.0");
    EXPECT_EQ(updates->downloadPage(), QUrl("https://example.org/wendix/1.10.0"));
    EXPECT_EQ(updates->outcomeText(), "Wendix 1.10.0 is available. You have 1.2.0.");
    EXPECT_TRUE(updates->lastChecked().isValid());
    ASSERT_EQ(server.requests().size(), 1U);
    // rfind with position 0 looks only at the start of the request. The space after the path makes
    // sure that nothing, such as a query, was added to it.
    EXPECT_EQ(server.requests()[0].rfind("GET /linux/feed.json ", 0), 0U) << server.requests()[0];
    // The host is given without the server's port.
    EXPECT_EQ(updates->feedHost(), "127.0.0.1");
}

TEST_F(UpdatesTest, TheSameOrAnOlderVersionIsUpToDate) {
    // One equal version, one equal with its last part left out ("1.2" counts as 1.2.0) and one
    // older. None of them may offer a page, although the feed names one.
    for (const char* version : {"1.2.0", "1.2", "1.1.9"}) {
        StubHttpServer server({200, std::string(R"({"version": ")") + version +
                                        R"(", "url": "https://example.org/x"})"});
        auto updates = checkerFor(server);
        checkOnce(*updates);
        EXPECT_EQ(updates->outcome(), Updates::Outcome::upToDate) << version;
        EXPECT_EQ(updates->outcomeText(), "Wendix 1.2.0 is the newest version.");
        EXPECT_TRUE(updates->downloadPage().isEmpty());
    }
}

TEST_F(UpdatesTest, FailuresAreReportedAndDoNotCountAsChecks) {
    struct Case {
        StubHttpServer::Reply reply;
        const char* text;
    };
    // Both bad links come with version 2.0, which is newer than 1.2.0, so a link that isn't https
    // makes the whole check fail instead of announcing a version without a page. The endless
    // answer begins with 65536 spaces, exactly 64 KB, and goes on, so it must pass the limit.
    const Case cases[] = {
        {{500, "oops"}, "Wendix couldn't check for updates: the update feed answered with status 500."},
        {{200, "not json"}, "Wendix couldn't check for updates: the update feed could not be read."},
        {{200, R"({"version": "2.0", "url": "http://example.org/x"})"},
         "Wendix couldn't check for updates: the update feed's link is not a secure (https) address."},
        {{200, R"json({"version": "2.0", "url": "javascript:alert(1)"})json"},
         "Wendix couldn't check for updates: the update feed's link is not a secure (https) address."},
        {{200, R"({"version": "soon", "url": "https://example.org/x"})"},
         "Wendix couldn't check for updates: the update feed names no version."},
        {{200, std::string(65536, ' '), "application/json", false, /*endless=*/true},
         "Wendix couldn't check for updates: the answer was larger than 64 KB and was "
         "abandoned."},
    };
    for (const Case& c : cases) {
        StubHttpServer server(c.reply);
        auto updates = checkerFor(server);
        checkOnce(*updates);
        EXPECT_EQ(updates->outcome(), Updates::Outcome::failed);
        EXPECT_EQ(updates->outcomeText(), c.text);
        // The cases share one set of preferences, so this also shows that none of the failures
        // before stored a time.
        EXPECT_FALSE(updates->lastChecked().isValid());
        EXPECT_TRUE(updates->downloadPage().isEmpty());
    }
}

TEST_F(UpdatesTest, AFeedAddressOffThisMachineMustBeHttps) {
    settings.set(Settings::updateFeedURL, "http://example.org/feed.json");
    Updates updates(settings, "1.2.0");
    updates.setAutomaticallyChecks(false);
    updates.start();
    updates.checkForUpdates();  // fails at once, without going online
    // Read straight after the call with no wait, so the refusal has to happen inside
    // checkForUpdates().
    EXPECT_EQ(updates.outcome(), Updates::Outcome::failed);
    EXPECT_EQ(updates.outcomeText(),
              "Wendix couldn't check for updates: the update feed's address is not a secure "
              "(https) address.");

    EXPECT_TRUE(UpdateFeed::isAllowedFeedAddress(QUrl("https://updates.example.org/f.json")));
    EXPECT_TRUE(UpdateFeed::isAllowedFeedAddress(QUrl("http://127.0.0.1:8080/f.json")));
    EXPECT_TRUE(UpdateFeed::isAllowedFeedAddress(QUrl("http://[::1]/f.json")));
    EXPECT_TRUE(UpdateFeed::isAllowedFeedAddress(QUrl("http://localhost/f.json")));
    EXPECT_FALSE(UpdateFeed::isAllowedFeedAddress(QUrl("http://10.0.0.1/f.json")));
    EXPECT_FALSE(UpdateFeed::isAllowedFeedAddress(QUrl("file:///etc/passwd")));
    // Three slashes leave the host empty, so the right scheme alone doesn't make a link
    // acceptable.
    EXPECT_FALSE(UpdateFeed::isAllowedDownloadLink(QUrl("https:///no-host")));
}

TEST_F(UpdatesTest, NothingCanBeCheckedBeforeStart) {
    StubHttpServer server({200, R"({"version": "9", "url": "https://example.org/x"})"});
    auto updates = checkerFor(server);
    updates->setAutomaticallyChecks(false);
    EXPECT_FALSE(updates->canCheck());
    // Before start() the request is dropped, not kept for later: the outcome stays `none` instead
    // of turning to `checking`.
    updates->checkForUpdates();
    EXPECT_EQ(updates->outcome(), Updates::Outcome::none);
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(UpdatesTest, ScheduledChecksRunAtStartWhenDueAndTheChoiceIsStored) {
    StubHttpServer server({200, R"({"version": "1.3", "url": "https://example.org/x"})"});
    {
        auto updates = checkerFor(server);
        EXPECT_TRUE(updates->automaticallyChecks());  // on unless turned off
        QSignalSpy finished(updates.get(), &Updates::checkFinished);
        updates->start();  // never checked: due at once
        // Nobody asked for this check: start() alone has to lead to it.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return finished.count() == 1; }, 15000));
        EXPECT_EQ(updates->outcome(), Updates::Outcome::available);
        EXPECT_FALSE(updates->lastCheckByUser());
    }
    {
        // Checked just now: the next scheduled check waits a day.
        auto updates = checkerFor(server);
        // This is a new checker, so it can know about the earlier check only through the stored
        // time.
        updates->start();
        // The condition never becomes true, so this simply runs the event loop for 300 ms. The
        // result is dropped on purpose.
        static_cast<void>(TestSupport::waitUntil([] { return false; }, 300));  // room for a wrong check
        EXPECT_EQ(server.requests().size(), 1U);
        updates->setAutomaticallyChecks(false);
    }
    // A third checker, never started, reads the choice as soon as it is created.
    Updates reread(settings, "1.2.0");
    EXPECT_FALSE(reread.automaticallyChecks());
}

// The choice is the preferences' one: turned off there (as the Settings screen does), the checker
// says so and no scheduled check runs; turned off through the checker, the preference is off.
TEST_F(UpdatesTest, TheScheduledChecksChoiceIsThePreferencesOne) {
    StubHttpServer server({200, R"({"version": "1.10.0", "url": "https://example.org/x"})"});
    auto updates = checkerFor(server);
    QSignalSpy told(updates.get(), &Updates::automaticallyChecksChanged);
    // Changed behind the checker's back: it has to notice and pass the change on exactly once.
    settings.setAutomaticallyChecksForUpdates(false);
    EXPECT_FALSE(updates->automaticallyChecks());
    EXPECT_EQ(told.count(), 1);
    updates->start();  // never checked, but checks are off: nothing is due
    static_cast<void>(TestSupport::waitUntil([] { return false; }, 300));  // room for a wrong check
    EXPECT_TRUE(server.requests().empty());

    // The checker is already started and no check is on record, so turning the choice on makes one
    // due at once, without another start().
    updates->setAutomaticallyChecks(true);
    EXPECT_TRUE(settings.automaticallyChecksForUpdates());
    EXPECT_EQ(told.count(), 2);
    ASSERT_TRUE(TestSupport::waitUntil([&] { return server.requests().size() == 1; }, 15000));
}

TEST_F(UpdatesTest, ACheckerGoneBeforeItsAnswerArrivesIsLeftAlone) {
    // This server takes the request and doesn't answer, so the check is certain to be still open
    // when the checker is destroyed.
    StubHttpServer server({200, "", "application/json", /*never=*/true});
    {
        auto updates = checkerFor(server);
        updates->setAutomaticallyChecks(false);
        updates->start();
        updates->checkForUpdates();
        // Waits until the request has arrived; otherwise the checker might be gone before anything
        // was on its way.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return !server.requests().empty(); }));
    }
    // The server stops and breaks the connection; the late result finds nobody to tell.
}

TEST(UpdateFeed, VersionsCompareAsNumbers) {
    // Parts count as numbers, 9 below 10, and missing parts count as zero, so "1.2" equals
    // "1.2.0". The first part that differs decides: 2 beats 1.99.99.
    EXPECT_LT(UpdateFeed::compareVersions("1.9", "1.10"), 0);
    EXPECT_EQ(UpdateFeed::compareVersions("1.2", "1.2.0"), 0);
    EXPECT_GT(UpdateFeed::compareVersions("2", "1.99.99"), 0);
    EXPECT_LT(UpdateFeed::compareVersions("0.1.0", "0.1.1"), 0);
}

}  // namespace
}  // namespace qv

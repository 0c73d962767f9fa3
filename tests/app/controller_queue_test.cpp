// The capture queue and the current file, driven headless over a temporary home with the real
// settings file, database and watchers.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QSignalSpy>
#include <filesystem>
#include <thread>

#include "ControllerHarness.h"
#include "core/features_fixtures.h"
#include "support/Path.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;

class Queue : public ::testing::Test {
protected:
    std::string download(const std::string& name, const std::string& content = "x") {
        return home.file("home/Downloads/" + name, content);
    }
    std::vector<std::string> saved() { return h.preferences().get(Settings::pendingQueuePaths); }

    ControllerHarness h;
    TemporaryHome& home = h.home;
};

TEST_F(Queue, ArrivalsGoToTheFrontUnlessTheUserIsLookingAtTheWindow) {
    h.make();
    const std::string a = download("a.pdf"), b = download("b.pdf"), d = download("d.pdf"),
                      e = download("e.pdf");

    h.captureQueue().enqueue({a}, false);
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{a});
    EXPECT_EQ(h.window.presentedActivating, std::vector<bool>{false});  // shown, focus left alone

    // The user looks at the window: a newcomer waits behind the current file, which is saved at
    // once although the current file did not change.
    h.window.active = true;
    h.captureQueue().enqueue({b}, false);
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(saved(), (std::vector<std::string>{a, b}));

    // Visible but not focused, or hidden: newcomers go first, the old current file follows.
    h.window.active = false;
    h.captureQueue().enqueue({d, e}, false);
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{d, e, a, b}));
    EXPECT_EQ(h.captureQueue().currentFile(), d);
    h.window.hide();
    h.captureQueue().enqueue({download("f.pdf")}, false);
    EXPECT_EQ(h.captureQueue().currentFile(), home.path("home/Downloads/f.pdf"));
    EXPECT_EQ(saved(), h.captureQueue().files());
}

TEST_F(Queue, WaitingFilesAreNotQueuedTwiceButOneCallMayNameAPathTwice) {
    h.make();
    const std::string a = download("a.pdf"), b = download("b.pdf");
    h.captureQueue().enqueue({a, a}, false);
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{a, a}));
    const int presented = static_cast<int>(h.window.presentedActivating.size());
    h.captureQueue().enqueue({a}, false);
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{a, a}));
    EXPECT_EQ(static_cast<int>(h.window.presentedActivating.size()), presented);
    // Pruning still happens: a vanished file leaves, the current file stays.
    h.captureQueue().enqueue({b}, false);
    fs::remove(b);
    h.captureQueue().enqueue({a}, false);
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{a, a}));
}

TEST_F(Queue, TheSetAsideListIsCutToTwelveOnlyWhenAFileIsRejected) {
    h.make();
    // Images named like e-mail signature pictures, found by the watcher, are set aside.
    std::vector<std::string> rejected;
    for (int i = 1; i <= 13; ++i) rejected.push_back(download("image0" + std::to_string(10 + i) + ".png"));
    const std::string mine = download("mine.pdf");
    h.captureQueue().enqueue({mine}, false);
    h.captureQueue().setAsideCurrent();
    ASSERT_EQ(h.captureQueue().recentlySkipped().size(), 1u);
    EXPECT_EQ(h.captureQueue().recentlySkipped()[0].reason, "You set this aside");

    for (int i = 0; i < 12; ++i)
        h.captureQueue().enqueue({rejected[static_cast<std::size_t>(i)]}, false);
    ASSERT_EQ(h.captureQueue().recentlySkipped().size(), 12u);
    // The newest rejection first; the file set aside by hand was the last one and was dropped.
    EXPECT_EQ(h.captureQueue().recentlySkipped().front().path, rejected[11]);
    EXPECT_EQ(h.captureQueue().recentlySkipped().front().reason,
              "Looks like an email signature image");
    EXPECT_EQ(h.captureQueue().recentlySkipped().back().path, rejected[0]);
    EXPECT_TRUE(h.captureQueue().files().empty());

    // A rejection of a listed file replaces its entry: a new id, moved to the front.
    const std::string oldID = h.captureQueue().recentlySkipped().back().id;
    h.captureQueue().enqueue({rejected[0]}, false);
    EXPECT_EQ(h.captureQueue().recentlySkipped().size(), 12u);
    EXPECT_EQ(h.captureQueue().recentlySkipped().front().path, rejected[0]);
    EXPECT_NE(h.captureQueue().recentlySkipped().front().id, oldID);

    // Setting files aside appends without a cut.
    const std::string x = download("x.pdf"), y = download("y.pdf");
    h.captureQueue().enqueue({x, y}, false);
    h.captureQueue().setAsideCurrent();
    h.captureQueue().setAsideCurrent();
    EXPECT_EQ(h.captureQueue().recentlySkipped().size(), 14u);
    EXPECT_EQ(h.captureQueue().recentlySkipped().back().path, y);
}

TEST_F(Queue, SettingAsideAListedFileAddsNoSecondEntryAndTheWindowStaysOpen) {
    h.make();
    const std::string a = download("a.pdf");
    h.captureQueue().enqueue({a}, false);
    h.captureQueue().setAsideCurrent();
    h.captureQueue().fileSkippedAnyway(
        QString::fromStdString(h.captureQueue().recentlySkipped().front().id));
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{a});
    EXPECT_TRUE(h.captureQueue().recentlySkipped().empty());
    h.captureQueue().setAsideCurrent();
    h.captureQueue().enqueue({a}, false);
    h.captureQueue().setAsideCurrent();
    EXPECT_EQ(h.captureQueue().recentlySkipped().size(), 1u);
    // Setting aside the last file keeps the window open on the empty Inbox.
    EXPECT_TRUE(h.window.visible);
    EXPECT_EQ(h.window.hideCalls, 0);

    // Leave it: the file stays on disk and is recorded nowhere.
    h.captureQueue().enqueue({download("b.pdf")}, false);
    h.captureQueue().leaveCurrent();
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_TRUE(fs::exists(home.path("home/Downloads/b.pdf")));
    EXPECT_TRUE(h.window.visible);
    h.captureQueue().leaveCurrent();  // nothing waits: nothing happens

    // A Set-aside entry whose file vanished is only dropped from the list.
    fs::remove(a);
    h.captureQueue().fileSkippedAnyway(
        QString::fromStdString(h.captureQueue().recentlySkipped().front().id));
    EXPECT_TRUE(h.captureQueue().recentlySkipped().empty());
    EXPECT_TRUE(h.captureQueue().files().empty());
}

TEST_F(Queue, InboxCatchUpTakesFilesNewerThanTenMinutesInNameOrder) {
    const auto now = std::chrono::system_clock::now();
    h.clock->set(now);
    const std::string inbox = home.folders().inbox;
    auto touched = [&](const std::string& name, std::chrono::seconds age) {
        const std::string file = home.file("home/" + std::string(UserFolders::inboxName) + "/" + name);
        fs::last_write_time(file, std::chrono::file_clock::from_sys(now - age));
        return file;
    };
    touched("at-cut-off.pdf", std::chrono::seconds(600));
    const std::string lower = touched("b-lower.pdf", std::chrono::seconds(599));
    const std::string upper = touched("Z-upper.pdf", std::chrono::seconds(1));
    touched(".hidden.pdf", std::chrono::seconds(1));
    home.folder("home/" + std::string(UserFolders::inboxName) + "/Folder");
    touched("Folder/inside.pdf", std::chrono::seconds(1));

    h.make();
    h.captureQueue().catchUpOnInbox();
    // Upper case sorts before lower case; both were queued in one batch, so "Z" is current.
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{upper, lower}));
}

TEST_F(Queue, AMissingInboxIsNoError) {
    fs::remove_all(home.folders().inbox);
    h.make();
    h.captureQueue().catchUpOnInbox();
    EXPECT_TRUE(h.captureQueue().files().empty());
}

TEST_F(Queue, ASavedQueueComesBackWithoutTheFilesThatWentMissing) {
    const std::string a = download("a.pdf"), b = download("b.pdf"), d = download("d.pdf");
    {
        h.make();
        h.preferences().set(Settings::pendingQueuePaths, {a, b, d});
    }
    fs::remove(b);
    h.start();
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{a, d}));
    EXPECT_EQ(saved(), (std::vector<std::string>{a, d}));

    // A file the user handed over stays handed over: a picture named like a mail signature is
    // let through again at every start; one found by the system is set aside.
    const std::string picture = home.file("home/Pictures/image001.png");
    h.captureQueue().enqueue({picture}, true);
    EXPECT_EQ(h.captureQueue().currentFile(), picture);
    const std::string found = download("image002.png");
    h.captureQueue().enqueue({found}, false);
    EXPECT_EQ(h.captureQueue().recentlySkipped().front().path, found);
    for (int start = 0; start < 2; ++start) {
        h.drop();
        h.start();
        EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{picture, a, d}));
        EXPECT_TRUE(h.captureQueue().recentlySkipped().empty());
    }
    // The mark leaves with the file.
    h.captureQueue().leaveCurrent();
    EXPECT_TRUE(h.preferences().get(Settings::handedOverQueuePaths).empty());
}

TEST_F(Queue, AVanishedCurrentFileTakesItsTypedNameAndSuggestionsWithIt) {
    h.make();
    const std::string a = download("a.txt", "tax return for the year");
    const std::string b = download("b.txt", "holiday photos");
    h.captureQueue().enqueue({a, b}, false);
    ASSERT_TRUE(h.settle());
    h.window.active = true;  // arrivals join the back
    h.filing().setRenameText(QStringLiteral("Tax return 2024"));
    ASSERT_EQ(h.suggestions().lastFeatures()->path, a);
    fs::remove(a);
    h.captureQueue().enqueue({download("c.txt")}, false);
    EXPECT_EQ(h.captureQueue().currentFile(), b);
    EXPECT_EQ(h.filing().renameText(), "");
    EXPECT_EQ(h.suggestions().lastFeatures(), std::nullopt);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.suggestions().lastFeatures()->path, b);
}

TEST_F(Queue, NothingToRestoreHandsNothingToTheCaptureStep) {
    const std::string gone = download("gone.pdf");
    {
        h.make();
        h.preferences().set(Settings::pendingQueuePaths, {gone});
    }
    fs::remove(gone);
    h.start();
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_FALSE(h.window.made);  // no current-file change ran
}

TEST_F(Queue, AFileRewrittenAtItsPathIsOneEntryReadAgainFromItsFinalContent) {
    h.start();
    // The browser first makes an empty file under the final name...
    const std::string final = download("statement.pdf", "");
    ASSERT_TRUE(waitUntil([&] { return h.suggestions().lastFeatures().has_value(); }));
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{final});
    EXPECT_EQ(h.suggestions().lastFeatures()->textSnippet, "");

    // ...then renames the finished download over it.
    const std::string partial = download("statement.pdf.part",
                                         pdfWithPages({{"Quarterly statement", "Harbour Bank"}}));
    fs::rename(partial, final);
    ASSERT_TRUE(waitUntil([&] {
        return h.suggestions().lastFeatures() && h.suggestions().lastFeatures()->textSnippet.find(
                                                     "Harbour Bank") != std::string::npos;
    }));
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{final});
}

TEST_F(Queue, TheApplicationsOwnMovesAreNotCaughtAgain) {
    h.start();
    const std::string sorted = home.folder("home/Downloads/Sorted");
    const std::string documents = home.folder("home/Documents/Papers");
    auto folderAt = [](const std::string& path) {
        IndexedFolder folder;
        folder.id = folder.path = path;
        folder.name = folder.displayPath = Path::lastComponent(path);
        return folder;
    };

    // Filing into a folder inside Downloads.
    const std::string outside = home.file("home/outside.pdf");
    h.mover().file(outside, folderAt(sorted));
    // A put-back into Downloads.
    const std::string caught = download("caught.pdf");
    ASSERT_TRUE(
        waitUntil([&] { return h.captureQueue().files() == std::vector<std::string>{caught}; }));
    h.captureQueue().leaveCurrent();
    const FilingEvent filed = h.mover().file(caught, folderAt(documents));
    h.mover().undo(filed);
    ASSERT_TRUE(fs::exists(caught));

    // A file the user put there is caught; by then the watcher has reported the others too.
    const std::string mine = home.file("home/Downloads/Sorted/mine.pdf");
    ASSERT_TRUE(waitUntil([&] { return !h.captureQueue().files().empty(); }));
    spin(std::chrono::milliseconds(400));
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{mine});
}

TEST_F(Queue, TrashingReportsWhatStayed) {
    h.make();
    const std::string a = download("a.pdf"), b = download("b.pdf"), d = download("d.pdf");
    h.captureQueue().enqueue({a, b, d}, false);
    h.trash.refusals[a] = "Permission denied";
    h.captureQueue().trashCurrent();
    EXPECT_EQ(h.captureQueue().currentFile(), a);
    EXPECT_EQ(h.filing().filingProblemText(),
              "Wendix couldn't move a.pdf to the Trash: Permission denied");

    fs::remove(b);
    h.captureQueue().trashWaiting(h.captureQueue().files());
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{a});
    EXPECT_FALSE(fs::exists(d));
    EXPECT_EQ(h.filing().filingProblemText(),
              "Wendix couldn't move one file to the Trash, so it's still waiting.");

    const std::string e = download("e.pdf");
    h.captureQueue().enqueue({e}, false);
    h.trash.refusals[e] = "No room";
    h.captureQueue().trashWaiting(h.captureQueue().files());
    EXPECT_EQ(h.filing().filingProblemText(),
              "Wendix couldn't move 2 files to the Trash, so they're still waiting.");
    // The next current-file change clears the problem line.
    h.trash.refusals.clear();
    h.captureQueue().trashCurrent();
    EXPECT_EQ(h.filing().filingProblemText(), "");
    EXPECT_EQ(h.captureQueue().files().size(), 1u);
}

TEST_F(Queue, DroppedDataWaitsInTheInboxFolderAcrossRestartsAndIsQueuedAsHandedOver) {
    h.make();
    const std::string inbox = home.folders().inbox;
    h.captureQueue().enqueueDroppedData(QByteArray("%PDF-1.4"), QStringLiteral("pdf"));
    ASSERT_TRUE(h.captureQueue().currentFile());
    const std::string document = *h.captureQueue().currentFile();
    EXPECT_EQ(document, Path::appending(inbox, "Dragged document.pdf"));
    EXPECT_EQ(readFile(document), "%PDF-1.4");

    h.captureQueue().enqueueDroppedData(QByteArray("png"), QStringLiteral("PDF"));
    EXPECT_EQ(*h.captureQueue().currentFile(), Path::appending(inbox, "Dragged image.PDF"));
    // A second drop of the same kind never replaces the first.
    h.captureQueue().enqueueDroppedData(QByteArray("%PDF-1.5"), QStringLiteral("pdf"));
    EXPECT_EQ(*h.captureQueue().currentFile(), Path::appending(inbox, "Dragged document 2.pdf"));
    EXPECT_EQ(readFile(document), "%PDF-1.4");

    // The temporary folder is emptied at boot; the drops wait all the same.
    const std::vector<std::string> waiting = h.captureQueue().files();
    h.drop();
    fs::remove_all(home.path("tmp"));
    fs::create_directories(home.path("tmp"));
    h.start();
    EXPECT_EQ(h.captureQueue().files(), waiting);
}

// The time a file was last read; set back to the start of 1970 by `forgetReads`.
std::int64_t lastRead(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status.st_atim.tv_sec;
}

void forgetReads(const std::string& path) {
    const timespec times[2] = {{1, 0}, {0, UTIME_NOW}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

TEST_F(Queue, ReadsOfFilesTheUserLeftBeforeTheirTurnAreSkipped) {
    const std::string probe = download("probe.txt", "probe");
    forgetReads(probe);
    readFile(probe);
    if (lastRead(probe) == 1) GTEST_SKIP() << "this file system does not keep read times";

    h.make();
    std::vector<std::string> left;
    std::string kept;
    {
        WorkBlock block(h.work());
        for (const char* name : {"a.txt", "b.txt"}) {
            left.push_back(download(name, "quarterly statement of the harbour fund"));
            h.captureQueue().enqueue({left.back()}, false);
            h.captureQueue().leaveCurrent();
        }
        kept = download("c.txt", "quarterly statement of the harbour fund");
        h.captureQueue().enqueue({kept}, false);
        for (const std::string& path : {left[0], left[1], kept}) forgetReads(path);
    }
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.suggestions().lastFeatures()->path, kept);
    EXPECT_NE(lastRead(kept), 1);
    for (const std::string& path : left) EXPECT_EQ(lastRead(path), 1) << path;
}

TEST_F(Queue, ADropThatCannotBeWrittenIsShownOnTheProblemLine) {
    h.make();
    const std::string waiting = download("waiting.pdf");
    h.captureQueue().enqueue({waiting}, false);
    fs::remove_all(home.folders().inbox);
    home.file(std::string("home/") + UserFolders::inboxName, "a file, not a folder");
    h.captureQueue().enqueueDroppedData(QByteArray("%PDF-1.4"), QStringLiteral("pdf"));
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{waiting});
    EXPECT_EQ(h.filing().filingProblemText(), "Couldn't read the dropped item.");
}

TEST_F(Queue, PickedFilesAreHandedOverButNotFilesInsideAnApplicationPackage) {
    h.make();
    // Picked files are handed over too: a signature-like image outside the inbox is accepted.
    h.picker.files = {home.file("home/Pictures/image002.png")};
    h.captureQueue().pickFilesManually();
    EXPECT_EQ(h.captureQueue().currentFile(), h.picker.files[0]);
    EXPECT_EQ(h.picker.messages.back(), "Choose files to file");
    // A file inside an application package is refused even when handed over.
    h.captureQueue().enqueue({home.file("home/Tool.app/Contents/readme.pdf")}, true);
    EXPECT_EQ(h.captureQueue().recentlySkipped().front().reason, "Part of an app package");
}

TEST_F(Queue, ACurrentFileChangeResetsTheFileStateAndHidesTheWindowWhenNothingWaits) {
    h.make();
    const std::string zip = download("archive.ZIP");
    const std::string a = download("a.pdf");
    if (!setOrigin(a, "https://www.example.org/statement.pdf"))
        GTEST_SKIP() << "this file system keeps no user attributes";
    h.preferences().setSourceRule("example.org", "/somewhere");
    h.captureQueue().enqueue({a}, false);
    EXPECT_EQ(h.suggestions().currentSourceDomain(), "example.org");
    EXPECT_TRUE(h.suggestions().rememberSourceRule());
    h.filing().setRenameText("New name");
    h.captureQueue().enqueue({zip}, false);
    EXPECT_EQ(h.filing().renameText(), "");
    EXPECT_EQ(h.suggestions().currentSourceDomain(), std::nullopt);
    EXPECT_FALSE(h.suggestions().rememberSourceRule());
    // The zip is not a readable archive: its count stays absent.
    spin(std::chrono::milliseconds(100));
    EXPECT_EQ(h.filing().currentZipFileCount(), std::nullopt);

    // With nothing left, an ordinary change hides the window.
    fs::remove(a);
    fs::remove(zip);
    h.filing().startCurrentFile(false);
    EXPECT_FALSE(h.window.visible);
    EXPECT_TRUE(h.captureQueue().files().empty());
}

TEST_F(Queue, AFileWithoutASourceIsAskedAgainFourTimes) {
    h.make();
    const std::string a = download("a.pdf");
    h.captureQueue().enqueue({a}, false);
    EXPECT_EQ(h.scheduler.pendingCount(), 1u);
    for (int i = 0; i < 3; ++i) h.scheduler.advance(Suggestions::sourceDomainRetryDelay);
    if (!setOrigin(a, "https://files.example.com/a.pdf"))
        GTEST_SKIP() << "this file system keeps no user attributes";
    h.scheduler.advance(Suggestions::sourceDomainRetryDelay);
    EXPECT_EQ(h.suggestions().currentSourceDomain(), "files.example.com");
    EXPECT_EQ(h.scheduler.pendingCount(), 0u);

    // Without a domain, four retries and no more.
    const std::string b = download("b.pdf");
    h.captureQueue().enqueue({b}, false);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(h.scheduler.pendingCount(), 1u);
        h.scheduler.advance(Suggestions::sourceDomainRetryDelay);
    }
    EXPECT_EQ(h.scheduler.pendingCount(), 0u);
    EXPECT_EQ(h.suggestions().currentSourceDomain(), std::nullopt);
}

TEST_F(Queue, WhileAFilingRunsArrivalsWaitBehindAndNothingLeavesOnTheUsersWord) {
    h.make();
    CaptureQueue& q = h.captureQueue();
    const std::string a = download("a.pdf"), b = download("b.pdf");
    q.enqueue({a}, false);
    QSignalSpy behind(&q, &CaptureQueue::arrivedBehind);
    QSignalSpy restarted(&q, &CaptureQueue::currentChanged);

    q.setFilingUnderWay(true, a);
    q.enqueue({b}, false);
    EXPECT_EQ(q.files(), (std::vector<std::string>{a, b}));
    EXPECT_EQ(behind.count(), 1);
    q.setAsideCurrent();
    q.leaveCurrent();
    q.trashCurrent();
    q.trashWaiting(q.files());
    EXPECT_EQ(q.files(), (std::vector<std::string>{a, b}));
    EXPECT_TRUE(q.recentlySkipped().empty());
    EXPECT_TRUE(fs::exists(a) && fs::exists(b));  // nothing went to the Trash
    EXPECT_EQ(restarted.count(), 0);

    // The file on its way is gone from its place only because the filing moves it.
    fs::remove(a);
    EXPECT_FALSE(q.prune());
    q.setFilingUnderWay(false);
    EXPECT_TRUE(q.prune());
    EXPECT_EQ(q.files(), std::vector<std::string>{b});
    EXPECT_EQ(saved(), std::vector<std::string>{b});
}

}  // namespace
}  // namespace qv::TestSupport

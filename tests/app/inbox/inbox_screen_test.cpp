// The Inbox screen's model: which of its four faces shows, the header, the question, the modes,
// the delete-all question, the action circles and the document's facts, over a real controller.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "InboxHome.h"
#include "core/WriterProcess.h"
#include "packing_fixtures.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;

class Screen : public InboxHome {};

TEST_F(Screen, TheStateSwitchGoesFromFilingToFiledToEmpty) {
    EXPECT_EQ(screen.stateName(), "empty");
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.stateName(), "filing");
    EXPECT_EQ(screen.title(), "Inbox");
    EXPECT_EQ(screen.subtitle(), "just landed");
    EXPECT_EQ(screen.deleteAllTitle(), "");
    EXPECT_EQ(screen.question(), "Where should this go?");

    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.stateName(), "filed");
    h.scheduler.advance(Filing::filedSummaryDuration);
    EXPECT_EQ(screen.stateName(), "empty");
}

TEST_F(Screen, ABatchShowsItsBusyViewEvenThoughFilesStillWait) {
    std::vector<std::string> files;
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
        files.push_back(download(name));
    h.captureQueue().enqueue(files, false);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.subtitle(), "5 waiting");
    EXPECT_EQ(screen.deleteAllTitle(), "Delete all 5 waiting…");
    {
        WorkBlock block(h.work());
        h.filing().fileAllRemaining(folder("Taxes"));
        EXPECT_EQ(screen.stateName(), "busy");
        EXPECT_EQ(screen.busyTitle(), "Filing 5 files…");
        EXPECT_EQ(screen.busyDetail(), "");
        EXPECT_EQ(h.captureQueue().length(), 5);
    }
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.stateName(), "filed");
    EXPECT_EQ(screen.busyTitle(), "");
}

// What the screen shows, each time it says its state changed, as "<state>" or, for the filing
// view, "filing <current file's name>"; a face shown twice in a row counts once.
class ShownFaces {
public:
    explicit ShownFaces(InboxScreenModel& screen) : screen_(screen) {
        QObject::connect(&screen, &InboxScreenModel::stateChanged, &context_, [this] {
            std::string face = screen_.stateName().toStdString();
            if (face == "filing") face += " " + fs::path(screen_.currentPath().toStdString())
                                                    .filename()
                                                    .string();
            if (faces.empty() || faces.back() != face) faces.push_back(face);
        });
    }
    std::vector<std::string> faces;

private:
    InboxScreenModel& screen_;
    QObject context_;
};

// A filing changes the screen once: from the busy view straight to the next file or the Filed
// screen, never back to the file just filed; a filing that failed shows its file again with the
// problem. Either way the queue takes the user's word again afterwards.
class FilingFaces : public Screen {
protected:
    void SetUp() override {
        // The mover files a document only once it has gone unwritten for a moment where it
        // cannot tell who writes it, as the application's does.
        h.filingSettleTime = std::chrono::milliseconds(500);
        Screen::SetUp();
    }
};

TEST_F(FilingFaces, TheScreenChangesOnceThroughAFilingAndItsProblems) {
    struct Case {
        const char* name;
        std::function<void()> setUp;  // makes the files wait, the first current
        std::function<void()> file;
        std::vector<std::string> faces;
        // A part of the problem line afterwards ("": any problem); none: no problem.
        const char* problem;
    };
    std::optional<WriterProcess> writer;  // of the file still being written
    const auto settled = [this](const std::string& name) {
        const std::string path = download(name);
        // Older than the mover's settle time.
        fs::last_write_time(path, fs::last_write_time(path) - std::chrono::seconds(10));
        return path;
    };
    const std::vector<Case> cases{
        {"another file waits",
         [&] { h.captureQueue().enqueue({settled("a.txt"), settled("b.txt")}, false); },
         [&] { h.filing().fileCurrent(folder("Taxes")); },
         {"busy", "filing b.txt"}, nullptr},
        {"the last file",
         [&] { h.captureQueue().enqueue({settled("a.txt")}, false); },
         [&] { h.filing().fileCurrent(folder("Taxes")); }, {"busy", "filed"}, nullptr},
        {"the file went away before it was moved",
         [&] {
             const std::string gone = settled("a.txt");
             h.captureQueue().enqueue({gone, settled("b.txt")}, false);
             fs::remove(gone);
         },
         [&] { h.filing().fileCurrent(folder("Taxes")); }, {"busy", "filing a.txt"}, ""},
        {"still being written",
         [&] {
             writer.emplace(home.path("home/Downloads/growing.txt"));
             writer->write("half");
             h.captureQueue().enqueue({home.path("home/Downloads/growing.txt")}, false);
         },
         [&] { h.filing().fileCurrent(folder("Taxes")); }, {"busy", "filing growing.txt"},
         "once it's complete"},
        {"the Trash refused the original of a smaller copy",
         [&] {
             const std::string scan = settled("scan.pdf");
             PackingFixtures::writeScannedPdf(scan, {PackingFixtures::photoJpeg(600, 800, 95)},
                                              600, 800, 1, 150);
             fs::last_write_time(scan, fs::last_write_time(scan) - std::chrono::seconds(10));
             h.trash.refusals[scan] = "Permission denied";
             h.preferences().setReduceSizeByDefault(true);
             h.preferences().setReduceTargetMB(0);
             h.captureQueue().enqueue({scan}, false);
         },
         [&] { h.filing().fileCurrent(folder("Taxes")); }, {"busy", "filed"},
         "couldn't move scan.pdf to the Trash"},
        {"a zip unpacked",
         [&] {
             const std::string zip = download("papers.zip");
             PackingFixtures::writeZip(zip, {{"one.txt", "1"}, {"two.txt", "2"}});
             fs::last_write_time(zip, fs::last_write_time(zip) - std::chrono::seconds(10));
             h.captureQueue().enqueue({zip, settled("b.txt")}, false);
         },
         [&] { h.filing().fileCurrent(folder("Receipts")); }, {"busy", "filing b.txt"}, nullptr},
        {"a batch",
         [&] {
             h.captureQueue().enqueue({settled("a.txt"), settled("b.txt"), settled("c.txt")},
                                      false);
         },
         [&] { h.filing().fileAllRemaining(folder("Clients/Acme")); }, {"busy", "filed"}, nullptr},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        test.setUp();
        ASSERT_TRUE(h.settle());
        ShownFaces shown(screen);
        test.file();
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(shown.faces, test.faces);
        const std::string problem = h.filing().filingProblemText().toStdString();
        if (test.problem) {
            EXPECT_NE(problem, "");
            EXPECT_NE(problem.find(test.problem), std::string::npos) << problem;
        } else {
            EXPECT_EQ(problem, "");
        }
        // The queue knows the filing is over: the user's "leave it" acts again.
        const int waiting = h.captureQueue().length();
        screen.leave();
        EXPECT_EQ(h.captureQueue().length(), std::max(waiting - 1, 0));

        // A fresh start for the next case.
        writer.reset();
        h.captureQueue().forgetAll();
        h.scheduler.advance(Filing::filedSummaryDuration);
        h.trash.refusals.clear();
        h.preferences().setReduceSizeByDefault(false);
        ASSERT_TRUE(h.settle());
    }
}

TEST_F(Screen, ShrinkingShowsTheFileBeingShrunk) {
    const std::string scan = download("a rather long name of a scanned letter.pdf");
    PackingFixtures::writeScannedPdf(scan, {PackingFixtures::photoJpeg(600, 800, 95)}, 600, 800, 1,
                                     150);
    h.captureQueue().enqueue({scan}, false);
    ASSERT_TRUE(h.settle());
    h.preferences().setReduceSizeByDefault(true);
    h.preferences().setReduceTargetMB(0);
    h.filing().fileCurrent(folder("Taxes"));
    EXPECT_EQ(screen.stateName(), "busy");
    EXPECT_EQ(screen.busyTitle(), "Shrinking…");
    EXPECT_EQ(screen.busyDetail(), "a rather long name of a scanned letter.pdf");
    ASSERT_TRUE(h.settle());
}

TEST_F(Screen, AnotherCurrentFileBringsBackTheDecisionPanelAndForgetsTheStartFolders) {
    h.captureQueue().enqueue({download("a.txt"), download("b.txt")}, false);
    ASSERT_TRUE(h.settle());
    palette().setQuery(QStringLiteral("receipts"));
    ASSERT_TRUE(palette().target());

    screen.newFolder();
    EXPECT_EQ(screen.modeName(), "naming");
    EXPECT_EQ(screen.title(), "New folder");
    EXPECT_EQ(screen.subtitle(), "");
    EXPECT_EQ(screen.newFolderParentID(), toQString(inDocuments("Receipts")));
    screen.paneBrowsesInstead(toQString(inDocuments("Taxes")));
    EXPECT_EQ(screen.modeName(), "browsing");
    EXPECT_EQ(screen.title(), "Choose a folder");
    EXPECT_EQ(screen.subtitle(), "a.txt");
    EXPECT_EQ(screen.browseStartID(), toQString(inDocuments("Taxes")));
    screen.browserAsksForNewFolder(QString());
    EXPECT_EQ(screen.newFolderParentID(), "");
    screen.goBack();
    EXPECT_EQ(screen.modeName(), "deciding");
    screen.browseAll();
    EXPECT_EQ(screen.browseStartID(), "");

    // Back keeps the file and its pending name; "New folder" without a target proposes none.
    screen.goBack();
    h.filing().setRenameText(QStringLiteral("First"));
    palette().escape();
    ASSERT_FALSE(palette().target());
    screen.newFolder();
    EXPECT_EQ(screen.newFolderParentID(), "");
    screen.goBack();
    EXPECT_EQ(h.filing().renameText(), "First");

    screen.rename();
    EXPECT_TRUE(screen.renaming());
    screen.browseAll();
    screen.paneCreatedOnly(toQString(inDocuments("Taxes")));
    EXPECT_EQ(screen.browseStartID(), toQString(inDocuments("Taxes")));
    // A download jumps the queue while the browser shows.
    h.captureQueue().enqueue({download("urgent.txt")}, false);
    ASSERT_EQ(h.captureQueue().currentFile(), download("urgent.txt"));
    EXPECT_EQ(screen.modeName(), "deciding");
    EXPECT_FALSE(screen.renaming());
    EXPECT_EQ(screen.browseStartID(), "");
    EXPECT_EQ(screen.newFolderParentID(), "");
    EXPECT_EQ(palette().query(), "");
}

TEST_F(Screen, TheFilingProblemShowsUntilAnotherFileIsCurrent) {
    h.captureQueue().enqueue({download("a.txt"), download("b.txt")}, false);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.problem(), "");
    h.trash.refusals[download("a.txt")] = "Permission denied";
    h.captureQueue().trashCurrent();
    EXPECT_NE(screen.problem(), "");
    h.captureQueue().leaveCurrent();
    EXPECT_EQ(screen.problem(), "");
}

// The fault this guards against: the confirmation trashed whatever waited when it was answered,
// files caught while the question was open included.
TEST_F(Screen, DeleteAllTrashesExactlyTheFilesThatWaitedWhenItAsked) {
    const std::string a = download("a.txt"), b = download("b.txt");
    h.captureQueue().enqueue({a, b}, false);
    ASSERT_TRUE(h.settle());
    screen.askDeleteAll();
    ASSERT_TRUE(screen.confirmingDeleteAll());
    EXPECT_EQ(screen.deleteAllQuestion(), "Move 2 files to the Trash?");
    EXPECT_EQ(InboxScreenModel::deleteAllMessage(),
              "Everything waiting in the Inbox goes to the Trash. You can put any of it back from "
              "the Trash in Files.");

    const std::string late = download("late.txt");
    h.captureQueue().enqueue({late}, false);
    screen.confirmDeleteAll();
    EXPECT_FALSE(screen.confirmingDeleteAll());
    EXPECT_FALSE(exists(a));
    EXPECT_FALSE(exists(b));
    EXPECT_TRUE(exists(home.path("trash-can/a.txt")));
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{late});
    EXPECT_TRUE(exists(late));

    // Answered once: a second confirmation does nothing, and cancelling leaves the queue alone.
    screen.confirmDeleteAll();
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{late});
    h.captureQueue().enqueue({download("more.txt")}, false);
    screen.askDeleteAll();
    screen.cancelDeleteAll();
    EXPECT_FALSE(screen.confirmingDeleteAll());
    EXPECT_EQ(h.captureQueue().length(), 2);
    screen.askDeleteAll();
    EXPECT_TRUE(screen.confirmingDeleteAll());
}

TEST_F(Screen, TheActionCirclesFollowTheFileKindAndTheSettings) {
    struct Case {
        const char* name;
        bool rename;
        bool shrink;
    };
    h.preferences().set(Settings::renameEnabled, true);
    for (const Case& test : {Case{"scan.PDF", true, true}, Case{"photo.webp", true, true},
                             Case{"notes.txt", true, false}, Case{"bundle.zip", false, false}}) {
        h.captureQueue().enqueue({download(test.name)}, false);
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(screen.showsRename(), test.rename) << test.name;
        EXPECT_EQ(screen.showsShrink(), test.shrink) << test.name;
        h.captureQueue().leaveCurrent();
    }

    h.captureQueue().enqueue({download("bundle.zip")}, false);
    palette().setQuery(QStringLiteral("taxes"));
    EXPECT_EQ(screen.primaryTitle(), "Unzip here");
    EXPECT_EQ(screen.primaryDetail(), "");
    h.captureQueue().leaveCurrent();

    h.captureQueue().enqueue({download("scan.pdf")}, false);
    EXPECT_EQ(screen.renameDetail(), "");
    h.filing().setRenameText(QStringLiteral("Bill"));
    EXPECT_EQ(screen.renameDetail(), "set");
    h.preferences().set(Settings::renameEnabled, false);
    EXPECT_FALSE(screen.showsRename());

    h.preferences().setReduceSizeByDefault(false);
    EXPECT_EQ(screen.shrinkSymbol(), "arrow.down.circle");
    EXPECT_EQ(screen.shrinkDetail(), "off");
    screen.toggleShrink();
    EXPECT_EQ(screen.shrinkSymbol(), "arrow.down.circle.fill");
    EXPECT_EQ(screen.shrinkDetail(), "on");
    EXPECT_TRUE(h.preferences().get(Settings::reduceSizeByDefault));
}

TEST_F(Screen, LeaveItTakesTheFileOutOfTheQueueAndLeavesItWhereItLanded) {
    const std::string note = arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    screen.leave();
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_TRUE(exists(note));
    EXPECT_TRUE(h.captureQueue().recentlySkipped().empty());
    EXPECT_EQ(screen.stateName(), "empty");
}

// A download renamed over its empty placeholder is measured again, and its picture is made
// again; the same file reported again unchanged is neither.
TEST_F(Screen, ADownloadWrittenOverItsPlaceholderIsMeasuredAndDrawnAgain) {
    const std::string paper = arrive("paper.pdf", "");
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.sizeText(), "0 bytes");
    const int before = screen.documentRevision();
    h.captureQueue().enqueue({paper}, false);
    EXPECT_EQ(screen.documentRevision(), before);

    fs::rename(download("paper.pdf.part", std::string(1500, 'x')), paper);
    h.captureQueue().enqueue({paper}, false);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.sizeText(), "1.5 kB");
    EXPECT_EQ(screen.documentRevision(), before + 1);
}

// A download caught while its writer still holds it open: the Inbox says so and its size grows,
// and nothing is read of it (no features, no suggestions, no picture, no zip count) until the
// writer closes it; then all of them come from the whole file. A writer that never closes it
// does not hold up the queue.
TEST_F(Screen, ADownloadStillBeingWrittenIsReadOnlyOnceItsWriterClosesIt) {
    const std::string letter = home.path("home/Downloads/letter.txt");
    WriterProcess writer(letter);
    writer.write("Dear Mr Okafor,\n");
    h.captureQueue().enqueue({letter}, false);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.writingText(), "Still downloading…");
    EXPECT_EQ(screen.sizeText(), "16 bytes");
    EXPECT_EQ(screen.documentRevision(), -1);  // no picture of a part
    EXPECT_TRUE(h.suggestions().ranking().empty());
    EXPECT_FALSE(h.suggestions().lastFeatures());

    // Looked at again a moment later: still written, and grown.
    writer.write(std::string(1500, ' '));
    h.scheduler.advance(CaptureQueue::writingCheckInterval);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.sizeText(), "1.5 kB");
    EXPECT_EQ(screen.writingText(), "Still downloading…");
    EXPECT_FALSE(h.suggestions().lastFeatures());

    writer.write("your tax return for this year is enclosed.");
    writer.finish();
    h.captureQueue().noteFilesWritten({letter});  // as the watcher hears the writer close it
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.writingText(), "");
    EXPECT_EQ(screen.sizeText(), "1.6 kB");
    EXPECT_GE(screen.documentRevision(), 0);
    ASSERT_TRUE(h.suggestions().lastFeatures());
    EXPECT_NE(h.suggestions().lastFeatures()->textSnippet.find("tax return"), std::string::npos);
    EXPECT_FALSE(h.suggestions().ranking().empty());

    // A stuck writer: the zip it never closes is left, and the next file is read at once.
    const std::string stuck = home.path("home/Downloads/stuck.zip");
    WriterProcess never(stuck);
    never.write("PK");
    h.captureQueue().enqueue({stuck}, false);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.captureQueue().currentFile(), stuck);
    EXPECT_EQ(screen.writingText(), "Still downloading…");
    EXPECT_EQ(h.filing().currentZipFileCount(), std::nullopt);
    screen.leave();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.captureQueue().currentFile(), letter);
    EXPECT_EQ(screen.writingText(), "");
    EXPECT_TRUE(h.suggestions().lastFeatures());
}

TEST_F(Screen, TheDocumentColumnTellsSizeZipEntriesAndNothingItCannotRead) {
    arrive("note.txt", std::string(1500, 'x'));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.sizeText(), "1.5 kB");
    EXPECT_EQ(screen.zipText(), "");
    EXPECT_EQ(screen.sourceDomain(), "");
    fs::remove(download("note.txt"));
    EXPECT_EQ(screen.sizeText(), "1.5 kB");  // measured when it came, not on every read
    applicationBecomesActive();  // the user comes back after removing it by hand
    EXPECT_EQ(screen.sizeText(), "");
    h.captureQueue().leaveCurrent();

    for (const auto& [entries, text] :
         std::vector<std::pair<int, const char*>>{{1, "1 file inside"}, {12, "12 files inside"}}) {
        std::vector<PackingFixtures::ZipItem> items;
        for (int i = 0; i < entries; ++i) items.push_back({"item" + std::to_string(i) + ".txt", "x"});
        const std::string zip = download("bundle" + std::to_string(entries) + ".zip");
        PackingFixtures::writeZip(zip, items);
        h.captureQueue().enqueue({zip}, false);
        ASSERT_TRUE(h.settle());
        ASSERT_TRUE(waitUntil([&] { return !screen.zipText().isEmpty(); }));
        EXPECT_EQ(screen.zipText(), text);
        h.captureQueue().leaveCurrent();
    }
}

// The fault this guards against: the editor's field left with the editor and took the keyboard
// with it, so Return did not file and typing went nowhere until a click.
TEST_F(Screen, ClosingTheRenameEditorGivesTheKeyboardBackToTheSearch) {
    h.preferences().set(Settings::renameEnabled, true);
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    QSignalSpy focus(&screen, &InboxScreenModel::focusSearch);
    ASSERT_TRUE(waitUntil([&] { return focus.count() == 1; }));  // asked for by the new file

    const struct {
        const char* how;
        void (SubjectNameModel::*close)();
    } closings[] = {{"a name used", &SubjectNameModel::commit},
                    {"Cancel or Escape", &SubjectNameModel::cancel}};
    for (const auto& closing : closings) {
        focus.clear();
        screen.rename();
        ASSERT_TRUE(screen.renaming());
        (screen.subject()->*closing.close)();
        EXPECT_FALSE(screen.renaming());
        EXPECT_TRUE(waitUntil([&] { return focus.count() == 1; })) << closing.how;
    }
}

}  // namespace
}  // namespace qv::TestSupport

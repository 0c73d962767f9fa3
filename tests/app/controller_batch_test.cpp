// Batch filing and new folders, over a temporary home with the real database, file mover and
// unpacker; the desktop, time and delays are fakes.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FilingHome.h"
#include "capture/FilingSteps.h"
#include "core/WriterProcess.h"
#include "core/packing_fixtures.h"
#include "storage/Database.h"
#include "support/FileDescriptor.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs whole queues of waiting files through one batch, and makes chains of new folders, then
// checks the queue, the disk, the event history and the text shown to the user against each other.
// A batch works in the background: a test puts documents in Downloads, enqueues them, asks for the
// filing, and reads results once h.settle() has returned true. Making folders gives its result on
// return, though a move started along with it still needs settling. Preferences and the queue
// carry over between the steps of one test, so a later batch there builds on what an earlier one
// left.
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration promises no order, so sorting is what lets callers compare with a
    // literal list. The order is by byte: "Statement.pdf" comes before "a.txt", and "Receipts scan
    // 2.txt" before "Receipts scan.txt", because a space sorts below a dot.
    std::sort(names.begin(), names.end());
    return names;
}

class Batch : public FilingHome {
protected:
    void SetUp() override { startWith({"Taxes", "Receipts"}); }

    // Writes the zip into Downloads and hands back its path; it does not enqueue it, so the caller
    // decides its place in the queue.
    std::string zipOf(const std::string& name, const std::vector<PackingFixtures::ZipItem>& items) {
        const std::string zip = home.path("home/Downloads/" + name);
        PackingFixtures::writeZip(zip, items);
        return zip;
    }
    // Makes recording the filing of `name` fail, as a full disk would.
    void failRecordingOf(const std::string& name) {
        // The trigger is stored in the database file, so it outlives this short-lived connection
        // and also fires for the application's own. The counter keeps trigger names distinct
        // (fail_1, fail_2), as SQLite refuses a second one of the same name. `name` is pasted into
        // the SQL and must hold no single quote.
        Database(home.path("home/.local/share/Quorvantel/index.sqlite"))
            .exec("CREATE TRIGGER fail_" + std::to_string(++triggers_) +
                  " BEFORE INSERT ON events WHEN NEW.source_name = '" + name +
                  "' BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    }
    // Fits only batches that have something to do: it expects the batch to be running right after
    // the call and over once settled. A failed ASSERT leaves this helper alone, and the calling
    // test carries on.
    void fileAll(const std::string& relative) {
        h.filing().fileAllRemaining(folder(relative));
        EXPECT_TRUE(h.filing().isBatchFiling());
        ASSERT_TRUE(h.settle());
        EXPECT_FALSE(h.filing().isBatchFiling());
    }

private:
    int triggers_ = 0;
};

TEST_F(Batch, FilesEveryWaitingFileAndUnpacksZipsWithOneSummary) {
    const std::string zip = zipOf("parts.zip", {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    h.captureQueue().enqueue({download("one.pdf"), download("two.pdf"), zip}, false);
    EXPECT_EQ(h.captureQueue().length(), 3);
    fileAll("Taxes");
    // The total counts queue entries, with the zip as one: 2 PDFs + 1 zip = 3. The summary, the
    // folder's count and the history count what was filed: 2 PDFs + 3 zip items = 5.
    EXPECT_EQ(h.filing().batchTotal(), 3);
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed 5 files to Taxes");
    EXPECT_EQ(namesIn(inDocuments("Taxes")),
              (std::vector<std::string>{"a.txt", "b.txt", "c.txt", "one.pdf", "two.pdf"}));
    EXPECT_FALSE(exists(zip));
    EXPECT_EQ(folder("Taxes").filedCount, 5);
    EXPECT_EQ(h.preferences().get(Settings::recentFolderIDs).front(), inDocuments("Taxes"));
    EXPECT_EQ(h.filing().recentEvents().size(), 5u);
    // The five events are in the history, yet a batch offers none of them as the filing to undo.
    EXPECT_EQ(h.filing().lastUndoable(), std::nullopt);

    // One file is still "files"; a template names every file alike, numbered from the second.
    h.preferences().set(Settings::renameEnabled, true);
    h.captureQueue().enqueue({download("x.txt"), download("y.txt")}, false);
    h.filing().setRenameText(QStringLiteral("{folder} scan"));
    fileAll("Receipts");
    EXPECT_EQ(namesIn(inDocuments("Receipts")),
              (std::vector<std::string>{"Receipts scan 2.txt", "Receipts scan.txt"}));
    h.captureQueue().enqueue({download("z.txt")}, false);
    fileAll("Receipts");
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed 1 file to Receipts");
}

TEST_F(Batch, AFileWhoseMoveFailsStaysWaitingAndOnlyFiledFilesCount) {
    failRecordingOf("bad.txt");
    const std::string bad = download("bad.txt", "bad");
    h.captureQueue().enqueue({download("good.txt", "good"), bad}, false);
    fileAll("Taxes");
    // The move is taken back when its event can't be written, so the file is in Downloads with its
    // bytes and keeps its place in the queue. The trigger matches bad.txt alone, so good.txt is
    // filed as usual.
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{bad});
    EXPECT_EQ(read(bad), "bad");
    EXPECT_EQ(h.filing().filingProblemText(),
              "Wendix couldn't move bad.txt, so it's still waiting: sqlite step failed: database "
              "or disk is full");
    EXPECT_EQ(folder("Taxes").filedCount, 1);
    EXPECT_EQ(namesIn(inDocuments("Taxes")), std::vector<std::string>{"good.txt"});

    // Nothing filed: no counts, no filing time, no recent folder, no learning.
    const IndexedFolder before = folder("Receipts");
    // The trigger is still in place and bad.txt is all that waits, so this batch runs and files
    // nothing. Receipts is compared with its state just before, and Taxes must remain the most
    // recent folder.
    h.filing().fileAllRemaining(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    const IndexedFolder after = folder("Receipts");
    EXPECT_EQ(after.filedCount, before.filedCount);
    EXPECT_EQ(after.lastFiledAt, before.lastFiledAt);
    EXPECT_EQ(after.profile, before.profile);
    EXPECT_EQ(h.preferences().get(Settings::recentFolderIDs).front(), inDocuments("Taxes"));
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{bad});
}

TEST_F(Batch, ABatchThatFilesNothingLeavesNoSummary) {
    const std::string a = download("a.pdf"), b = download("b.pdf");
    h.captureQueue().enqueue({a, b}, false);
    {
        // Both files vanish after the batch was asked for, before it reaches them.
        WorkBlock block(h.work());
        h.filing().fileAllRemaining(folder("Taxes"));
        fs::remove(a);
        fs::remove(b);
    }
    ASSERT_TRUE(h.settle());
    // A file that is gone leaves the queue, unlike one whose move failed, which stays for another
    // try.
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
    EXPECT_EQ(h.filing().lastFiledSaving(), std::nullopt);
    // Nothing is said to be waiting that is gone.
    EXPECT_EQ(h.filing().filingProblemText(),
              "2 files were no longer there, so they weren't filed.");
    EXPECT_EQ(folder("Taxes").filedCount, 0);
}

TEST_F(Batch, ZipsThatCannotBeOpenedStayWaitingWithOneProblemLine) {
    const std::string first = download("first.zip", "not a zip");
    const std::string second = download("second.zip", "not one either");
    h.captureQueue().enqueue({first, download("doc.pdf"), second}, false);
    fileAll("Taxes");
    // doc.pdf is filed from between the two zips, and those left keep their order, so the first
    // one is current again.
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(h.captureQueue().currentFile(), first);
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");  // a file is current again
    EXPECT_EQ(h.filing().filingProblemText(),
              "Wendix couldn't open 2 zips, so they're still in your inbox. Try opening them in "
              "Files.");
    EXPECT_TRUE(exists(inDocuments("Taxes/doc.pdf")));
}

TEST_F(Batch, FilesAlreadyInTheFolderLeaveTheQueueUnfiled) {
    const std::string there = home.file("home/Documents/Taxes/kept.pdf");
    h.captureQueue().enqueue({there}, true);
    // Called directly because fileAll expects a running batch. With nothing to move none starts,
    // and the queue is already empty when the call returns, without settling.
    h.filing().fileAllRemaining(folder("Taxes"));
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_FALSE(h.filing().isBatchFiling());
    EXPECT_TRUE(h.filing().recentEvents().empty());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
    EXPECT_TRUE(h.window.visible);

    // The mixed case: new.pdf gives the batch real work, so it does run, and kept.pdf drops out of
    // the queue without being counted.
    h.captureQueue().enqueue({there}, true);
    h.captureQueue().enqueue({download("new.pdf")}, false);
    fileAll("Taxes");
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed 1 file to Taxes");
}

TEST_F(Batch, WhileABatchRunsTheCurrentFileStaysAndArrivalsWait) {
    const std::string a = download("a.txt");
    h.captureQueue().enqueue({a, download("b.txt")}, false);
    WorkBlock block(h.work());
    h.filing().fileAllRemaining(folder("Taxes"));
    ASSERT_TRUE(h.filing().isBatchFiling());
    // Each of these five requests would move or drop the current file, or start a second batch.
    // All must be ignored while the first batch runs, so a.txt stays current and nothing is set
    // aside.
    h.filing().fileCurrent(folder("Receipts"));
    h.captureQueue().setAsideCurrent();
    h.captureQueue().leaveCurrent();
    h.captureQueue().trashCurrent();
    h.filing().fileAllRemaining(folder("Receipts"));
    EXPECT_EQ(h.captureQueue().currentFile(), a);
    EXPECT_TRUE(h.captureQueue().recentlySkipped().empty());
    const std::string late = download("late.txt");
    h.captureQueue().enqueue({late}, false);
    block.release();
    ASSERT_TRUE(h.settle());
    // The batch keeps to the files that waited when it was asked for, so one that arrives during
    // it is left for the user to decide on.
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{late});
    EXPECT_EQ(namesIn(inDocuments("Taxes")), (std::vector<std::string>{"a.txt", "b.txt"}));
    // The ignored requests for Receipts are not saved up and carried out after the batch either.
    EXPECT_TRUE(namesIn(inDocuments("Receipts")).empty());
}

TEST_F(Batch, ShrunkFilesAreRecordedAsTheCaughtFilesAndTheSavingIsSummed) {
    const std::string scan = home.path("home/Downloads/scan.pdf");
    PackingFixtures::writeScannedPdf(scan, {PackingFixtures::photoJpeg(1275, 1650, 95)}, 1275, 1650, 3, 150);
    // The added 1 is note.txt, a single byte that is filed unchanged: the saving is worked out
    // over the batch's total, not over the scan alone. The size is taken now because filing moves
    // the scan away.
    const std::int64_t before = FilingSteps::byteSize(scan) + 1;
    h.captureQueue().enqueue({scan, download("note.txt", "n")}, false);
    h.preferences().setReduceSizeByDefault(true);
    h.preferences().setReduceTargetMB(0);
    fileAll("Taxes");
    const std::int64_t after = FilingSteps::byteSize(inDocuments("Taxes/scan.pdf")) + 1;
    // Without a real shrink, savingPercent gives no value and the comparisons below could agree on
    // nothing, so the test stops here.
    ASSERT_LT(after, before);
    EXPECT_EQ(h.filing().lastFiledSaving(), FilingSteps::savingPercent(before, after));
    EXPECT_EQ(h.filing().lastFiledSummaryText().toStdString(),
              FilingSteps::batchSummary(2, "Taxes", FilingSteps::savingPercent(before, after)));
    EXPECT_TRUE(exists(home.path("trash-can/scan.pdf")));
    const auto events = h.filing().recentEvents();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [&](const FilingEvent& event) {
        // The event must name the document as it was caught in Downloads, although the file that
        // reached Taxes is the shrunk copy.
        return event.originalPath == scan && event.sourceName == "scan.pdf";
    }));
}

// Files whose writers still hold them open, a zip and a document to be shrunk among them, stay
// waiting, whole and where they were, with the reason; the rest is filed. Once the writers have
// closed them, the next batch files them.
TEST_F(Batch, FilesStillBeingWrittenStayWaitingWholeWithTheReason) {
    const std::string scan = home.path("home/Downloads/scan.pdf");
    PackingFixtures::writeScannedPdf(scan, {PackingFixtures::photoJpeg(1275, 1650, 95)}, 1275, 1650,
                                     3, 150);
    const std::string zip = zipOf("parts.zip", {{"a.txt", "a"}});
    const std::string statement = home.path("home/Downloads/Statement.pdf");
    const std::string done = download("done.txt", "done");
    std::vector<std::unique_ptr<FileDescriptor>> writers;
    // Holding a file open for writing is enough to make it count as unfinished; nothing is written
    // here, and without O_TRUNC the contents stay whole. O_CLOEXEC keeps the descriptors from
    // passing to another program that is executed, which could hold the files open after
    // writers.clear().
    for (const std::string& path : {scan, zip})
        writers.push_back(std::make_unique<FileDescriptor>(
            ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)));
    auto writer = std::make_unique<WriterProcess>(statement);
    writer->write("%PDF-1.7 the first part");
    const std::string scanned = read(scan);
    h.captureQueue().enqueue({scan, zip, statement, done}, false);
    h.preferences().setReduceSizeByDefault(true);
    h.preferences().setReduceTargetMB(0);
    fileAll("Taxes");
    EXPECT_EQ(h.captureQueue().files(), (std::vector<std::string>{scan, zip, statement}));
    EXPECT_EQ(namesIn(inDocuments("Taxes")), std::vector<std::string>{"done.txt"});
    EXPECT_EQ(read(scan), scanned);
    EXPECT_TRUE(exists(zip));
    EXPECT_FALSE(exists(home.path("trash-can/scan.pdf")));
    // The zip and the document to be shrunk are counted with the plain one, 3 in all, but the line
    // gives the reason of the first file alone.
    EXPECT_EQ(h.filing().filingProblemText(),
              "Wendix couldn't move 3 files, so they're still waiting: scan.pdf is still being "
              "written, so it stays where it is until it is complete.");

    // The last part is written before the writer is let go, so all three files are complete and
    // closed when the second batch starts.
    writers.clear();
    writer->write(" and the rest");
    writer.reset();
    fileAll("Taxes");
    EXPECT_TRUE(h.captureQueue().files().empty());
    // done.txt is from the first batch and a.txt from the zip, so four names come from three files
    // waiting.
    EXPECT_EQ(namesIn(inDocuments("Taxes")),
              (std::vector<std::string>{"Statement.pdf", "a.txt", "done.txt", "scan.pdf"}));
    EXPECT_EQ(read(inDocuments("Taxes/Statement.pdf")), "%PDF-1.7 the first part and the rest");
    EXPECT_TRUE(exists(home.path("trash-can/scan.pdf")));
    EXPECT_FALSE(exists(zip));
}

TEST_F(Batch, WithRevealOnOnlyTheLastMovedFileIsShown) {
    h.preferences().set(Settings::revealAfterFiling, true);
    h.captureQueue().enqueue({download("a.txt"), download("b.txt")}, false);
    fileAll("Taxes");
    // Two files moved, but the viewer is asked once, with one file, rather than once per move.
    ASSERT_EQ(h.viewer.selections.size(), 1u);
    EXPECT_EQ(h.viewer.selections[0].size(), 1u);
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
}

// --- new folders ------------------------------------------------------------------------------

class NewFolders : public FilingHome {
protected:
    void SetUp() override { startWith({"Taxes"}); }
    CloudRoot place() { return h.index().roots().front(); }
    // True only if the folder is both in the index the application works with and in the database,
    // so a level missing from either one fails the test.
    bool indexed(const std::string& id) {
        return std::any_of(h.index().folders().begin(), h.index().folders().end(),
                           [&](const IndexedFolder& f) { return f.id == id; }) &&
               h.store().folder(id).has_value();
    }
};

TEST_F(NewFolders, ANestedPathMakesAndIndexesEveryLevel) {
    // Spaces around the names and the slash at the end are dropped, which leaves the two levels
    // "Tax" and "2024". The last argument says whether to file the current document too; here
    // folders are made without one.
    const auto made = h.filing().createFolderAndFile("Tax / 2024 / ", place(), false);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->id, inDocuments("Tax/2024"));
    EXPECT_EQ(made->displayPath, "Tax / 2024");
    EXPECT_EQ(made->depth, 2);
    EXPECT_EQ(made->profile, "2024. Tax 2024");
    EXPECT_EQ(made->rootID, documents);
    EXPECT_TRUE(indexed(inDocuments("Tax")));
    EXPECT_TRUE(indexed(inDocuments("Tax/2024")));
    EXPECT_EQ(h.preferences().get(Settings::recentFolderIDs).front(), inDocuments("Tax/2024"));

    // An indexed level is kept as it is; a folder right in the place has depth 1.
    const IndexedFolder taxes = folder("Taxes");
    const auto deeper = h.filing().createFolderAndFile("Taxes/Old", place(), false);
    ASSERT_TRUE(deeper);
    // Compares the whole record, so making a folder below Taxes may not reset its count, profile
    // or any other compared field.
    EXPECT_EQ(folder("Taxes"), taxes);
    EXPECT_EQ(h.filing().createFolderAndFile("Loose", place(), false)->depth, 1);
}

TEST_F(NewFolders, APathThatWouldLeaveItsParentIsRefused) {
    struct Case {
        const char* typed;
        const char* problem;
    };
    // The whole path is checked before its first level is made: "Tax/../../Escaped" must not leave
    // a "Tax" behind. "***" and "?*" hold nothing usable as a name, so inside a path they count as
    // an empty level, and alone as no name at all.
    const std::vector<Case> cases{
        {"../Escaped", "A folder can't be named \".\" or \"..\"."},
        {"Tax/../../Escaped", "A folder can't be named \".\" or \"..\"."},
        {"..", "A folder can't be named \".\" or \"..\"."},
        {"/etc/Escaped", "Type a folder name, not a path from the top of the disk."},
        {"Tax//2024", "Each folder in the path needs a name."},
        {"Tax/***/2024", "Each folder in the path needs a name."},
        {"   ", "Enter a folder name."},
        {"?*", "Enter a folder name."},
    };
    // "../Escaped" would land beside Documents, in home itself, so that folder is watched as well
    // as Documents.
    const std::vector<std::string> before = namesIn(home.path("home"));
    for (const Case& test : cases) {
        EXPECT_EQ(h.filing().createFolderAndFile(test.typed, place(), false), std::nullopt)
            << test.typed;
        EXPECT_EQ(h.filing().filingProblemText(), test.problem) << test.typed;
        EXPECT_EQ(h.filing().status(), test.problem) << test.typed;
        EXPECT_EQ(namesIn(documents), std::vector<std::string>{"Taxes"}) << test.typed;
        EXPECT_EQ(namesIn(home.path("home")), before) << test.typed;
    }
}

TEST_F(NewFolders, AGoogleDrivePlaceTakesNewFoldersInsideMyDrive) {
    const std::string drive = home.folder("home/CloudStorage/GoogleDrive-me");
    home.folder("home/CloudStorage/GoogleDrive-me/My Drive");
    h.table().addCustomCloudRoot(drive, "googleDrive");
    h.index().refreshRoots();
    // The new root shows up in the index after background work, so the search below has to wait
    // for it.
    ASSERT_TRUE(h.settle());
    const auto google = std::find_if(h.index().roots().begin(), h.index().roots().end(),
                                     [&](const CloudRoot& root) { return root.id == drive; });
    ASSERT_NE(google, h.index().roots().end());
    const auto made = h.filing().createFolderAndFile("Shared Plans", *google, false);
    ASSERT_TRUE(made);
    // The typed path says nothing of "My Drive", yet the folder is made inside it and not at the
    // drive's top.
    EXPECT_EQ(made->path, drive + "/My Drive/Shared Plans");
    EXPECT_EQ(made->displayPath, "My Drive / Shared Plans");
}

TEST_F(NewFolders, MakingAndFilingAtOnce) {
    // No waiting file: nothing is made and nothing said.
    EXPECT_EQ(h.filing().createFolderAndFile("Unused", place(), true), std::nullopt);
    EXPECT_FALSE(exists(inDocuments("Unused")));
    EXPECT_EQ(h.filing().status(), "");

    // Inside a folder outside every place: the parent is adopted first, also without a file.
    const std::string outside = home.folder("home/Projects");
    IndexedFolder parent;
    parent.id = parent.path = outside;
    // Nothing waits, so no folder is returned, but the parent still becomes a place and is saved
    // in the settings.
    EXPECT_EQ(h.filing().createFolderAndFile("Garden", parent, true), std::nullopt);
    const auto places = h.preferences().get(Settings::localFolderPaths);
    EXPECT_NE(std::find(places.begin(), places.end(), outside), places.end());
    ASSERT_TRUE(h.settle());

    const std::string bill = arrive("bill.pdf");
    const auto made = h.filing().createFolderAndFile("Garden/Bills", folder("Taxes"), true);
    ASSERT_TRUE(made);
    // The folder is there on return, while the document is moved in the background and reaches it
    // only after settling.
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(made->id, inDocuments("Taxes/Garden/Bills"));
    EXPECT_TRUE(exists(inDocuments("Taxes/Garden/Bills/bill.pdf")));
    EXPECT_FALSE(exists(bill));
    IndexedFolder gone;
    gone.id = gone.path = home.path("gone");
    // A parent that is missing on disk can't be adopted, so the call is refused even though no
    // document was to be filed.
    EXPECT_EQ(h.filing().createFolderAndFile("Gone", gone, false), std::nullopt);
    EXPECT_EQ(h.filing().filingProblemText(), "That folder isn't there any more.");
}

}  // namespace
}  // namespace qv::TestSupport

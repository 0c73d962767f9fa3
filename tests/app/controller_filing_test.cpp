// Filing one file end to end, over a temporary home with the real database, file mover,
// shrinking and unpacking; the desktop, time and delays are fakes.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "FilingHome.h"
#include "capture/FilingSteps.h"
#include "core/WriterProcess.h"
#include "core/features_fixtures.h"
#include "core/packing_fixtures.h"
#include "fakes/FaultyFileSystem.h"
#include "models/MainWindowModel.h"
#include "storage/Database.h"
#include "storage/Store.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A second connection to the controller's database, for making it fail on purpose.
std::shared_ptr<Database> databaseOf(const TemporaryHome& home) {
    return std::make_shared<Database>(home.path("home/.local/share/Quorvantel/index.sqlite"));
}

std::string textPdf(const std::vector<std::string>& lines) {
    return pdfWithPages({lines});
}

class Filing : public FilingHome {
protected:
    void SetUp() override { start(); }
    void start(bool watching = false) {
        startWith({"Taxes", "Clients/Acme", "Receipts", "100% Organic"}, watching);
    }
    // The newest event, as the controller holds it.
    FilingEvent latest() { return h.filing().recentEvents().front(); }

    std::string learnedOf(const std::string& relative) {
        return h.store().folder(inDocuments(relative))->profile;
    }
    std::vector<FilingEvent> history() { return h.store().recentEvents(100); }
};

TEST_F(Filing, APdfLandsIsSuggestedFiledLearnedFromAndPutBackUnderItsName) {
    start(true);
    const std::string pdf = download(
        "statement.pdf", textPdf({"Harbour Lighthouse Trust", "Annual statement of the quokka fund",
                                  "quokka quokka lighthouse"}));
    ASSERT_TRUE(waitUntil([&] { return !h.suggestions().ranking().empty(); }));
    ASSERT_EQ(h.captureQueue().currentFile(), pdf);
    EXPECT_EQ(h.suggestions().lastFeatures()->path, pdf);

    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    const std::string filed = inDocuments("Taxes/statement.pdf");
    EXPECT_TRUE(exists(filed));
    EXPECT_FALSE(exists(pdf));
    EXPECT_TRUE(h.captureQueue().files().empty());
    ASSERT_EQ(history().size(), 1u);
    EXPECT_EQ(history()[0].movedToPath, filed);
    EXPECT_EQ(h.filing().lastUndoable()->id, history()[0].id);
    EXPECT_EQ(h.filing().status(), "Filed to Taxes");
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed to Taxes");
    EXPECT_EQ(databaseOf(home)->query("SELECT COUNT(*) FROM guesses WHERE event_id = ?",
                                      {history()[0].id},
                                      [](const Database::Row& row) { return row.integer(0); }),
              std::vector<std::int64_t>{1});
    EXPECT_EQ(folder("Taxes").filedCount, 1);
    EXPECT_EQ(h.preferences().get(Settings::recentFolderIDs).front(), inDocuments("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_NE(learnedOf("Taxes").find("quokka"), std::string::npos) << learnedOf("Taxes");
    EXPECT_EQ(folder("Taxes").profile, learnedOf("Taxes"));

    h.filing().undo(h.filing().recentEvents().front());
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(pdf));
    EXPECT_FALSE(exists(filed));
    EXPECT_EQ(h.filing().status(), "Moved back to Downloads");
    EXPECT_EQ(h.filing().recentEvents().front().action, FilingAction::undone);
    EXPECT_EQ(h.filing().lastUndoable(), std::nullopt);
    // Put back into a watched folder, it joins the queue like any file that lands there, once.
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{pdf});
    spin(400ms);
    EXPECT_EQ(h.captureQueue().files(), std::vector<std::string>{pdf});
}

TEST_F(Filing, AShrunkPdfIsRecordedAsTheCaughtFileAndItsOriginalGoesToTheTrash) {
    const std::string scan = home.path("home/Downloads/scan.pdf");
    PackingFixtures::writeScannedPdf(scan, {PackingFixtures::photoJpeg(1275, 1650, 95)}, 1275, 1650, 3, 150);
    const std::int64_t before = FilingSteps::byteSize(scan);
    h.captureQueue().enqueue({scan}, false);
    h.preferences().setReduceSizeByDefault(true);
    h.preferences().setReduceTargetMB(0);
    h.filing().fileCurrent(folder("Taxes"));
    EXPECT_TRUE(h.filing().isReducing());
    EXPECT_EQ(h.filing().status(), "Reducing…");
    ASSERT_TRUE(h.settle());

    EXPECT_FALSE(h.filing().isFiling());
    const FilingEvent event = latest();
    EXPECT_EQ(event.originalPath, scan);
    EXPECT_EQ(event.sourceName, "scan.pdf");
    EXPECT_EQ(event.movedToPath, inDocuments("Taxes/scan.pdf"));
    const std::int64_t after = FilingSteps::byteSize(event.movedToPath);
    ASSERT_LT(after, before);
    EXPECT_TRUE(exists(home.path("trash-can/scan.pdf")));
    EXPECT_EQ(FilingSteps::byteSize(home.path("trash-can/scan.pdf")), before);
    const int saving = *FilingSteps::savingPercent(before, after);
    EXPECT_EQ(h.filing().lastFiledSaving(), saving);
    EXPECT_EQ(h.filing().lastFiledSummaryText(),
              QStringLiteral("Filed to Taxes, %1% smaller").arg(saving));

    const std::string shrunk = read(event.movedToPath);
    h.filing().undo(event);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(read(scan), shrunk);
    EXPECT_EQ(h.filing().status(), "Moved back to Downloads");
}

TEST_F(Filing, TheRenameTemplateFillsInDateFolderAndName) {
    // Noon, so the local date is the same in every time zone within twelve hours of UTC.
    h.clock->set(std::chrono::sys_days{std::chrono::year{2026} / 12 / 15} + 12h);
    struct Case {
        const char* typed;
        bool renaming;
        const char* filedAs;
    };
    const std::vector<Case> cases{
        {"{folder} {date}", true, "Taxes 2026-12-15.pdf"},
        {"{name} (copy)", true, "scan (copy).pdf"},
        {"  Final\t", true, "Final.pdf"},
        {"   ", true, "scan.pdf"},
        {"{folder} {date}", false, "scan.pdf"},
    };
    for (const Case& test : cases) {
        h.preferences().set(Settings::renameEnabled, test.renaming);
        const std::string scan = arrive("scan.pdf");
        h.filing().setRenameText(QString::fromUtf8(test.typed));
        h.filing().fileCurrent(folder("Taxes"));
        ASSERT_TRUE(h.settle());
        const std::string expected = inDocuments(std::string("Taxes/") + test.filedAs);
        EXPECT_EQ(latest().movedToPath, expected) << test.typed;
        fs::remove(expected);
    }
}

TEST_F(Filing, TheSavingIsItsOwnNumberNeverReadFromTheSummary) {
    EXPECT_EQ(FilingSteps::savingPercent(2'000'000, 1'200'000), 40);
    EXPECT_EQ(FilingSteps::savingPercent(1'000'000, 995'000), 0);
    EXPECT_EQ(FilingSteps::savingPercent(1'000, 1'000), std::nullopt);
    EXPECT_EQ(FilingSteps::savingPercent(1'000, 0), std::nullopt);
    EXPECT_EQ(FilingSteps::filedSummary("Documents / Tax", 40, std::nullopt),
              "Filed to Documents / Tax, 40% smaller");

    arrive("recipe.txt");
    h.filing().fileCurrent(folder("100% Organic"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed to 100% Organic");
    EXPECT_EQ(h.filing().lastFiledSaving(), std::nullopt);
}

TEST_F(Filing, AShrinkThatMakesNothingSmallerSaysWhyAndOtherKindsAreFiledAtOnce) {
    struct Case {
        const char* name;
        std::string content;
        int targetMB;
        const char* summary;
    };
    const std::string photo = PackingFixtures::photoJpeg(900, 600, 95);
    const std::vector<Case> cases{
        {"note.pdf", textPdf({"A short note"}), 10, "Filed to Receipts, already small enough"},
        {"note.pdf", textPdf({"A short note"}), 0,
         "Filed to Receipts, already as small as it goes"},
        {"broken.pdf", std::string(5000, 'x'), 0,
         "Filed to Receipts as it was: Wendix couldn't shrink it"},
        {"photo.jpg", photo, 10, "Filed to Receipts, already small enough"},
    };
    h.preferences().setReduceSizeByDefault(true);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.summary);
        h.preferences().setReduceTargetMB(test.targetMB);
        const std::string caught = arrive(test.name, test.content);
        fs::permissions(caught, fs::perms::owner_read | fs::perms::owner_write |
                                    fs::perms::group_read | fs::perms::others_read);
        h.filing().fileCurrent(folder("Receipts"));
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(h.filing().lastFiledSummaryText(), test.summary);
        EXPECT_EQ(h.filing().lastFiledSaving(), std::nullopt);
        // Filed as it was: the same bytes, no original in the trash.
        const std::string filed = inDocuments(std::string("Receipts/") + test.name);
        EXPECT_EQ(latest().movedToPath, filed);
        EXPECT_EQ(read(filed), test.content);
        EXPECT_FALSE(exists(home.path("trash-can/") + test.name));
        fs::remove(filed);
    }

    arrive("list.txt", "milk");
    h.filing().fileCurrent(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(h.filing().isFiling());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed to Receipts");
}

TEST_F(Filing, AShrunkCopyIsFiledWithTheOriginalsPermissionsAndNothingStaysBehind) {
    const std::string photo = home.path("home/Downloads/photo.jpg");
    PackingFixtures::writeFile(photo, PackingFixtures::photoJpeg(1600, 1200, 98));
    const auto shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                        fs::perms::others_read;
    fs::permissions(photo, shared);
    h.captureQueue().enqueue({photo}, false);
    h.preferences().setReduceSizeByDefault(true);
    h.preferences().setReduceTargetMB(0);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    const std::string filed = latest().movedToPath;
    ASSERT_NE(h.filing().lastFiledSaving(), std::nullopt);
    EXPECT_EQ(fs::status(filed).permissions() & fs::perms::all, shared);
    EXPECT_TRUE(exists(home.path("trash-can/photo.jpg")));
    EXPECT_TRUE(fs::is_empty(home.path("tmp")));
    EXPECT_TRUE(h.store().standIns().empty());
}

TEST_F(Filing, LearningTakesOnlyTheFiledFilesOwnFeatures) {
    const std::string first = arrive("first.pdf", textPdf({"zeppelin zeppelin zeppelin"}));
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.suggestions().lastFeatures()->path, first);
    {
        // The second file becomes current and is filed before its features were read.
        WorkBlock block(h.work());
        const std::string second = arrive("second.pdf", textPdf({"wombat wombat wombat"}));
        EXPECT_EQ(h.captureQueue().currentFile(), second);
        EXPECT_EQ(h.suggestions().lastFeatures(), std::nullopt);
        h.filing().fileCurrent(folder("Receipts"));
    }
    ASSERT_TRUE(h.settle());
    const std::string learned = learnedOf("Receipts");
    EXPECT_NE(learned.find("wombat"), std::string::npos) << learned;
    EXPECT_EQ(learned.find("zeppelin"), std::string::npos) << learned;
}

TEST_F(Filing, FailedFilingsReachTheProblemLineAndPutBacksOnlyTheStatus) {
    const std::string bill = arrive("bill.pdf");
    fs::remove_all(inDocuments("Receipts"));
    h.filing().fileCurrent(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().filingProblemText(), "That folder no longer exists.");
    EXPECT_EQ(h.filing().status(), "That folder no longer exists.");
    EXPECT_EQ(h.captureQueue().currentFile(), bill);

    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    const FilingEvent filed = latest();
    h.clock->advance(1s);

    // Another document waits with a problem of its own: putting back another filing, from
    // Activity, tells its outcome there and leaves that document's problem line alone.
    arrive("other.pdf");
    fs::remove_all(inDocuments("Clients/Acme"));
    h.filing().fileCurrent(folder("Clients/Acme"));
    ASSERT_TRUE(h.settle());
    const QString problem = h.filing().filingProblemText();
    ASSERT_EQ(problem, "That folder no longer exists.");
    std::optional<QString> heard = QStringLiteral("nothing heard");
    const auto hear = [&](std::optional<QString> outcome) { heard = std::move(outcome); };
    h.filing().undo(filed, hear);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(heard, std::nullopt);
    EXPECT_EQ(h.filing().status(), "Moved back to Downloads");
    EXPECT_EQ(h.filing().filingProblemText(), problem);
    h.filing().undo(filed, hear);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(heard, QStringLiteral("Couldn't undo: This filing was already put back."));
    EXPECT_EQ(h.filing().status(), "Couldn't undo: This filing was already put back.");
    EXPECT_EQ(h.filing().filingProblemText(), problem);

    // A folder gone from the index and the disk cannot be adopted.
    IndexedFolder gone;
    gone.id = gone.path = home.path("nowhere");
    h.filing().fileCurrent(gone);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().filingProblemText(), "That folder isn't there any more.");
}

// Moves that copy, as between two file systems, through a file system that can fail a write.
class FilingAcross : public Filing {
protected:
    void SetUp() override {
        files->actAcrossFileSystems(true);
        h.files = files;
        start();
    }
    std::shared_ptr<FaultyFileSystem> files = std::make_shared<FaultyFileSystem>();
};

// Recording fails and the document cannot go back either: the problem line says where it is,
// and the next start records it there. That start also clears what a stopped run left in the
// temporary folder.
TEST_F(FilingAcross, AFilingThatCanBeNeitherRecordedNorUndoneSaysWhereTheFileIs) {
    const std::string bill = arrive("bill.pdf", "bill");
    const std::string filed = inDocuments("Taxes/bill.pdf");
    databaseOf(home)->exec(
        "CREATE TRIGGER no_events BEFORE INSERT ON events "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    files->failWrite(2);  // the copy back
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().filingProblemText().toStdString(),
              filed +
                  " was moved, but the move couldn't be recorded (sqlite step failed: "
                  "database or disk is full) or undone. It stays there and is recorded at "
                  "the next start.");
    EXPECT_EQ(read(filed), "bill");
    EXPECT_FALSE(exists(bill));

    const std::string temporary = home.path("tmp");
    ASSERT_STREQ(std::getenv("TMPDIR"), temporary.c_str());
    for (const char* left : {"QuorvantelUnzip-1/a.txt", "QuorvantelReading-2/page.txt",
                             "QuorvantelDrop-3/Dragged document.pdf"})
        home.file("tmp/" + std::string(left));
    h.drop();
    databaseOf(home)->exec("DROP TRIGGER no_events");
    h.make().bootstrap();
    ASSERT_TRUE(h.settle());
    ASSERT_FALSE(history().empty());
    EXPECT_EQ(history().front().movedToPath, filed);
    EXPECT_EQ(history().front().originalPath, bill);
    EXPECT_EQ(h.filing().recentEvents().front().movedToPath, filed);
    EXPECT_TRUE(h.filing().filingProblemText().isEmpty());
    EXPECT_FALSE(exists(temporary + "/QuorvantelUnzip-1"));
    EXPECT_FALSE(exists(temporary + "/QuorvantelReading-2"));
    EXPECT_TRUE(exists(temporary + "/QuorvantelDrop-3/Dragged document.pdf"));
}

TEST_F(Filing, PutBackSaysWhereTheFileWentAndDroppedDataGoesBackToTheInbox) {
    h.captureQueue().enqueueDroppedData(QByteArray("%PDF-1.4 dropped"), QStringLiteral("pdf"));
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    const FilingEvent dropped = latest();
    const std::string inInbox = Path::appending(home.folders().inbox, "Dragged document.pdf");
    ASSERT_EQ(dropped.originalPath, inInbox);
    h.filing().undo(dropped);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(read(inInbox), "%PDF-1.4 dropped");
    EXPECT_EQ(h.filing().recentEvents().front().movedToPath, inInbox);
    EXPECT_EQ(h.filing().status(), "Moved back to Quorvantel Inbox");

    // Data dropped before drops were kept in the inbox lay in a temporary folder: it goes to
    // Downloads.
    const std::string earlier =
        home.file("tmp/QuorvantelDrop-1/Dragged image.png", "dropped long ago");
    h.clock->advance(1min);
    h.captureQueue().enqueue({earlier}, true);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.filing().undo(latest());
    ASSERT_TRUE(h.settle());
    const std::string inDownloads = home.path("home/Downloads/Dragged image.png");
    EXPECT_EQ(read(inDownloads), "dropped long ago");
    EXPECT_EQ(h.filing().recentEvents().front().movedToPath, inDownloads);
    EXPECT_EQ(h.filing().status(), "Moved back to Downloads");

    // So does the item of a zip, whose recorded origin is the folder it was unpacked into.
    const std::string zip = home.path("home/Downloads/one.zip");
    PackingFixtures::writeZip(zip, {{"notes.txt", "unpacked"}});
    h.clock->advance(1min);  // the history lists the newest first
    h.captureQueue().enqueue({zip}, false);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    ASSERT_NE(latest().originalPath.find("QuorvantelUnzip-"), std::string::npos);
    h.filing().undo(latest());
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(read(home.path("home/Downloads/notes.txt")), "unpacked");
    EXPECT_EQ(h.filing().status(), "Moved back to Downloads");

    const std::string elsewhere = home.file("home/Papers/2024/bill.pdf");
    h.captureQueue().enqueue({elsewhere}, true);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.filing().undo(latest());
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(elsewhere));
    EXPECT_EQ(h.filing().status(), "Moved back to 2024");
}

TEST_F(Filing, AZipIsUnpackedIntoTheFolderAndTrashed) {
    struct Case {
        std::vector<PackingFixtures::ZipItem> items;
        const char* summary;
        bool undoable;
    };
    const std::vector<Case> cases{
        {{{"one.txt", "1"}}, "Unzipped 1 item into Taxes", true},
        {{{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}, "Unzipped 3 items into Taxes", false},
    };
    for (const Case& test : cases) {
        const std::string zip = home.path("home/Downloads/parts.zip");
        PackingFixtures::writeZip(zip, test.items);
        h.captureQueue().enqueue({zip}, false);
        h.filing().setRenameText(QStringLiteral("ignored"));
        h.preferences().setReduceSizeByDefault(true);
        h.filing().fileCurrent(folder("Taxes"));
        EXPECT_TRUE(h.filing().isUnzipping());
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(h.filing().lastFiledSummaryText(), test.summary);
        EXPECT_EQ(h.filing().lastUndoable().has_value(), test.undoable) << test.summary;
        EXPECT_FALSE(exists(zip));
        EXPECT_TRUE(h.captureQueue().files().empty());
        EXPECT_EQ(h.filing().recentEvents().size(), history().size());
        for (const auto& item : test.items) EXPECT_TRUE(exists(inDocuments("Taxes/" + item.path)));
    }
    EXPECT_EQ(folder("Taxes").filedCount, 4);

    const std::string broken = download("broken.zip", "not a zip");
    h.captureQueue().enqueue({broken}, false);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().filingProblemText(),
              QString::fromStdString(ZipUnpacker::UnpackError::description(
                  ZipUnpacker::UnpackError::Reason::couldNotOpen)));
    EXPECT_EQ(h.captureQueue().currentFile(), broken);
}

TEST_F(Filing, APartlyFailedUnpackCountsWhatWasFiledAndARetryFilesOnlyTheRest) {
    const std::string zip = home.path("home/Downloads/parts.zip");
    PackingFixtures::writeZip(zip, {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});
    const auto database = databaseOf(home);
    database->exec(
        "CREATE TRIGGER no_b BEFORE INSERT ON events WHEN NEW.source_name = 'b.txt' "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    h.captureQueue().enqueue({zip}, false);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.captureQueue().currentFile(), zip);
    EXPECT_TRUE(h.filing().filingProblemText().startsWith(
        "Unzipped 1 item into Taxes, then stopped; filing the zip again files the rest."))
        << h.filing().filingProblemText().toStdString();
    EXPECT_EQ(h.filing().recentEvents().size(), 1u);
    EXPECT_EQ(folder("Taxes").filedCount, 1);
    EXPECT_EQ(h.filing().lastUndoable()->sourceName, "a.txt");

    database->exec("DROP TRIGGER no_b");
    // What was filed of the zip outlives the application: a quit and a start do not make the
    // next attempt file it again.
    h.drop();
    h.make().bootstrap();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.captureQueue().currentFile(), zip);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Unzipped 3 items into Taxes");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(inDocuments("Taxes")))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(folder("Taxes").filedCount, 3);
}

TEST_F(Filing, AFileAlreadyInTheFolderJustLeavesTheQueue) {
    const std::string there = home.file("home/Documents/Taxes/return.pdf");
    h.captureQueue().enqueue({there}, true);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_TRUE(exists(there));
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
    EXPECT_TRUE(h.window.visible);
}

TEST_F(Filing, AFolderOutsideEveryPlaceIsAdoptedAsAPlaceOfItsOwnEvenWithNothingToFile) {
    const std::string outside = home.folder("home/Projects/Garden");
    h.filing().fileCurrentTo(QString::fromStdString(home.path("home/Projects")));
    ASSERT_TRUE(h.settle());
    const auto places = h.preferences().get(Settings::localFolderPaths);
    EXPECT_NE(std::find(places.begin(), places.end(), home.path("home/Projects")), places.end());
    EXPECT_TRUE(std::any_of(h.index().folders().begin(), h.index().folders().end(),
                            [&](const IndexedFolder& f) { return f.id == outside; }));
    EXPECT_EQ(h.filing().status(), "");

    // A folder inside a known place joins the index as a folder of that place.
    const std::string inside = home.folder("home/Documents/Taxes/2024");
    EXPECT_EQ(h.filing().adoptFolder(QString::fromStdString(inside)).toStdString(), inside);
    EXPECT_EQ(folder("Taxes/2024").rootID, documents);
    EXPECT_EQ(folder("Taxes/2024").displayPath, "Taxes / 2024");
}

TEST_F(Filing, TheSummaryStaysForItsTimeAndASecondOneStartsItAgain) {
    arrive("a.txt");
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed to Taxes");
    h.scheduler.advance(1000ms);
    arrive("b.txt");
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");  // a file is current again
    h.filing().fileCurrent(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed to Receipts");
    h.scheduler.advance(2000ms);
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed to Receipts");
    EXPECT_TRUE(h.window.visible);
    h.scheduler.advance(800ms);
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
    EXPECT_FALSE(h.window.visible);
}

// A window the user opens while the summary shows (tray, a second launch) is not hidden under
// them when the summary clears.
TEST_F(Filing, AWindowOpenedWhileTheSummaryShowsStaysOpenWhenItClears) {
    arrive("a.txt");
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.scheduler.advance(1000ms);
    c().presentMainWindow();
    h.scheduler.advance(2000ms);
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
    EXPECT_TRUE(h.window.visible);

    // Closed by the user, the window comes up for the next file alone and goes with its summary.
    h.window.hide();
    arrive("b.txt");
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.scheduler.advance(2800ms);
    EXPECT_FALSE(h.window.visible);
}

// The window stays up when the user asked for it, or acted in it, after the filing that started
// the summary: the summary's end only takes away a window nobody wanted any more.
TEST_F(Filing, TheSummaryEndingLeavesAWindowTheUserAskedForOrActedIn) {
    // Opened (tray, a second launch) while the move still runs, before the summary shows.
    arrive("a.txt");
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.filing().isFiling());
    c().presentMainWindow();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed to Taxes");
    h.scheduler.advance(2800ms);
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
    EXPECT_TRUE(h.window.visible);

    // A file lands while the summary shows and the user leaves it: the window stays on the empty
    // Inbox, also when the summary's time is up.
    arrive("b.txt");
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.scheduler.advance(1000ms);
    arrive("c.txt");
    h.captureQueue().leaveCurrent();
    EXPECT_FALSE(h.captureQueue().currentFile().has_value());
    EXPECT_TRUE(h.window.visible);
    h.scheduler.advance(1800ms);
    EXPECT_TRUE(h.window.visible);

    // Closed by the user, the window comes up for the next file alone: nobody asked for it since,
    // and its summary's end hides it.
    h.window.hide();
    arrive("d.txt");
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.scheduler.advance(2800ms);
    EXPECT_FALSE(h.window.visible);
}

// A window the user opened (tray, a second launch) before the document landed stays up after
// its filing: the Filed screen and its Undo stay in reach. Closed meanwhile, it was shown for the
// document alone and goes with it.
TEST_F(Filing, AWindowTheUserOpenedBeforeTheDocumentLandedStaysAfterTheFiling) {
    c().presentMainWindow();
    h.window.active = false;  // the user went to the browser to download
    arrive("a.txt");
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "Filed to Taxes");
    h.scheduler.advance(2800ms);
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
    EXPECT_TRUE(h.window.visible);

    h.window.hide();  // closed by the user
    arrive("b.txt");
    EXPECT_TRUE(h.window.visible);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.scheduler.advance(2800ms);
    EXPECT_FALSE(h.window.visible);
}

// The user's own Undo, from Activity, brings the document back to the queue without taking the
// window to the Inbox; a document that lands by itself still does.
TEST_F(Filing, ADocumentTheUsersUndoPutBackLeavesTheWindowOnItsScreen) {
    start(true);
    MainWindowModel window;
    h.serve(window);
    const std::string report = download("report.pdf", textPdf({"School report"}));
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == report; }));
    h.filing().fileCurrent(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    ASSERT_FALSE(h.captureQueue().currentFile());
    window.setSection(Section::activity);

    h.filing().undo(latest());
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.captureQueue().currentFile(), report);
    EXPECT_TRUE(h.captureQueue().cameBackByUndo(report));
    EXPECT_EQ(window.section(), Section::activity);

    h.captureQueue().leaveCurrent();
    EXPECT_FALSE(h.captureQueue().cameBackByUndo(report));
    const std::string landed = download("landed.pdf", textPdf({"A new download"}));
    ASSERT_TRUE(waitUntil([&] { return h.captureQueue().currentFile() == landed; }));
    EXPECT_EQ(window.section(), Section::inbox);
}

TEST_F(Filing, WithRevealOnTheFiledFileIsShownAndNoSummary) {
    h.preferences().set(Settings::revealAfterFiling, true);
    arrive("a.txt");
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.viewer.selections.size(), 1u);
    EXPECT_EQ(h.viewer.selections[0], std::vector<std::string>{inDocuments("Taxes/a.txt")});
    EXPECT_EQ(h.filing().lastFiledSummaryText(), "");
}

TEST_F(Filing, TheMoveRunsOffTheMainThreadAndNothingElseIsFiledMeanwhile) {
    const std::string bill = arrive("bill.pdf", "bill");
    h.filing().fileCurrent(folder("Taxes"));
    // The call returned before the move was done with: the Inbox shows its busy view.
    EXPECT_TRUE(h.filing().isFiling());
    EXPECT_EQ(h.captureQueue().currentFile(), bill);
    h.filing().fileCurrent(folder("Receipts"));
    h.captureQueue().leaveCurrent();
    h.captureQueue().enqueue({download("late.pdf")}, false);  // joins the back, and is not pruned
    EXPECT_EQ(h.captureQueue().currentFile(), bill);
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(h.filing().isFiling());
    EXPECT_EQ(read(inDocuments("Taxes/bill.pdf")), "bill");
    EXPECT_FALSE(exists(inDocuments("Receipts/bill.pdf")));
    EXPECT_EQ(history().size(), 1u);
    EXPECT_EQ(h.captureQueue().currentFile(), home.path("home/Downloads/late.pdf"));

    // So does a put-back: the history gets its event when the move is done.
    h.filing().undo(latest());
    EXPECT_EQ(h.filing().recentEvents().front().action, FilingAction::filed);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().recentEvents().front().action, FilingAction::undone);
    EXPECT_EQ(read(bill), "bill");
}

// A mover that, where it cannot tell who writes a document, files it only once it has gone
// unwritten for a while, as the application's does.
class FilingSettled : public Filing {
protected:
    void SetUp() override {
        h.filingSettleTime = std::chrono::seconds(1);
        start();
    }
};

// A download its writer holds open is not filed, however long the writer pauses: the filing waits
// with the reason, tries again a moment later, and files it whole as soon as the writer closes
// it. Meanwhile the user may still leave it.
TEST_F(FilingSettled, ADocumentStillBeingWrittenWaitsAndIsFiledOnceComplete) {
    const std::string growing = home.path("home/Downloads/growing.pdf");
    WriterProcess writer(growing);
    writer.write("all of");
    h.captureQueue().enqueue({growing}, false);
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    ASSERT_FALSE(exists(inDocuments("Taxes/growing.pdf")));
    EXPECT_EQ(h.captureQueue().currentFile(), growing);
    EXPECT_EQ(h.filing().filingProblemText(),
              "growing.pdf is still being written, so it stays where it is until it is "
              "complete. Wendix files it into Taxes once it's complete.");
    EXPECT_TRUE(history().empty());
    // Left alone for longer than any settle time, and tried again: still open, still waiting.
    fs::last_write_time(growing, fs::last_write_time(growing) - 10s);
    h.scheduler.advance(qv::Filing::filingRetryDelay);
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(exists(inDocuments("Taxes/growing.pdf")));
    EXPECT_EQ(h.captureQueue().currentFile(), growing);

    writer.write(" it");
    writer.finish();
    h.captureQueue().noteFilesWritten({growing});  // as the watcher hears the writer close it
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_EQ(read(inDocuments("Taxes/growing.pdf")), "all of it");
    EXPECT_EQ(history().size(), 1u);

    // A writer that never closes its file: the filing waits, and the user may leave it.
    const std::string stuck = home.path("home/Downloads/stuck.pdf");
    WriterProcess never(stuck);
    never.write("part");
    const std::string next = download("next.pdf");
    h.captureQueue().enqueue({stuck, next}, false);
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(h.filing().filingProblemText().isEmpty());
    h.captureQueue().leaveCurrent();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.captureQueue().currentFile(), next);
    h.scheduler.advance(qv::Filing::filingRetryDelay);  // the wait ended with the file
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(read(stuck), "part");
    EXPECT_EQ(history().size(), 1u);
}

// A shrunk copy stands in only for the document it was made of: a document written to after the
// filing was asked for is not replaced by a copy of what it held before; the filing waits and
// files a copy of the document as it is then.
TEST_F(FilingSettled, AShrunkCopyOfAnEarlierVersionDoesNotReplaceTheDocument) {
    const std::string scan = home.path("home/Downloads/scan.pdf");
    PackingFixtures::writeScannedPdf(scan, {PackingFixtures::photoJpeg(1275, 1650, 95)}, 1275, 1650,
                                     3, 150);
    h.captureQueue().enqueue({scan}, false);
    ASSERT_TRUE(h.settle());
    h.preferences().setReduceSizeByDefault(true);
    h.preferences().setReduceTargetMB(0);
    {
        WorkBlock block(h.work());
        h.filing().fileCurrent(folder("Taxes"));
        std::ofstream(scan, std::ios::binary | std::ios::app) << "\n% a later revision\n";
    }
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(exists(inDocuments("Taxes/scan.pdf")));
    EXPECT_FALSE(exists(home.path("trash-can/scan.pdf")));
    EXPECT_NE(read(scan).find("a later revision"), std::string::npos);
    EXPECT_TRUE(h.filing().filingProblemText().endsWith("once it's complete."));

    h.scheduler.advance(qv::Filing::filingRetryDelay);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Taxes/scan.pdf")));
    EXPECT_NE(read(home.path("trash-can/scan.pdf")).find("a later revision"), std::string::npos);
}

TEST_F(Filing, APictureTitleIsOfferedOnceForAFile) {
    const std::string poster = home.path("home/Downloads/poster.png");
    ASSERT_TRUE(renderTextPng(poster,
                              "<span size='30000'>Garden Party</span>\n"
                              "<span size='9000'>Saturday afternoon in the courtyard</span>",
                              150));
    h.captureQueue().enqueue({poster}, false);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().renameText(), "Garden Party");
    // The user takes the name out; ranking again does not bring it back.
    h.filing().setRenameText(QString());
    h.suggestions().neverSuggest(QString::fromStdString(inDocuments("Receipts")));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.filing().renameText(), "");
}

TEST_F(Filing, NothingIsFiledWhileAShrinkRuns) {
    const std::string first = arrive("first.pdf", textPdf({"First"}));
    h.preferences().setReduceSizeByDefault(true);
    {
        WorkBlock block(h.work());
        h.filing().fileCurrent(folder("Taxes"));
        EXPECT_TRUE(h.filing().isFiling());
        h.filing().fileCurrent(folder("Receipts"));
        h.captureQueue().leaveCurrent();
        h.captureQueue().setAsideCurrent();
        h.captureQueue().trashCurrent();
        EXPECT_EQ(h.captureQueue().currentFile(), first);
    }
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(history().size(), 1u);
    EXPECT_TRUE(exists(inDocuments("Taxes/first.pdf")));
}

}  // namespace
}  // namespace qv::TestSupport

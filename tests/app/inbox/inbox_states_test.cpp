// The document's name and its rename editor, the Filed screen and the empty Inbox, over a real
// controller.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <filesystem>

#include "InboxHome.h"
#include "models/EmptyInboxModel.h"
#include "models/FiledScreenModel.h"
#include "models/IsolatedName.h"
#include "packing_fixtures.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Renaming : public InboxHome {
protected:
    void SetUp() override {
        InboxHome::SetUp();
        h.preferences().set(Settings::renameEnabled, true);
    }
    SubjectNameModel& name() { return *screen.subject(); }
};

TEST_F(Renaming, CommittingTrimsTheNameAndTheFilesOwnNameOrABlankDropsIt) {
    arrive("Rent-Invoice.pdf");
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(name().shownName(), isolatedName("Rent-Invoice.pdf"));
    EXPECT_EQ(name().tooltip(), "Rename this document");
    EXPECT_EQ(name().pendingLine(), "");

    screen.rename();  // the Rename circle opens the editor on the name without its extension
    EXPECT_TRUE(name().editorShown());
    EXPECT_EQ(name().draft(), "Rent-Invoice");
    EXPECT_EQ(name().suffix(), ".pdf");
    EXPECT_EQ(name().hint(), "It keeps its .pdf ending, and the new name is used when it files.");

    struct Case {
        const char* draft;
        const char* pending;
    };
    for (const Case& test : {Case{"  March rent\t", "March rent"}, Case{"Rent-Invoice", ""},
                             Case{"\t", ""}, Case{" Rent-Invoice ", ""}, Case{"{date} rent", "{date} rent"}}) {
        h.filing().setRenameText(QStringLiteral("before"));
        name().setEditing(true);
        name().setDraft(QString::fromUtf8(test.draft));
        name().commit();
        EXPECT_EQ(h.filing().renameText(), test.pending) << test.draft;
        EXPECT_FALSE(name().editing());
    }

    h.filing().setRenameText(QStringLiteral("March rent"));
    EXPECT_EQ(name().shownName(), isolatedName("March rent.pdf"));
    EXPECT_EQ(name().pendingLine(), "it will file as this, was " + isolatedName("Rent-Invoice.pdf"));
    name().click();
    EXPECT_EQ(name().draft(), "March rent");  // the pending name, without the extension

    // Cancel keeps the pending name and the draft.
    name().setDraft(QStringLiteral("Something else"));
    name().cancel();
    EXPECT_FALSE(name().editing());
    EXPECT_EQ(h.filing().renameText(), "March rent");

    name().putBack();
    EXPECT_EQ(h.filing().renameText(), "");
    EXPECT_EQ(name().shownName(), isolatedName("Rent-Invoice.pdf"));

    // Blanks only are no pending name.
    h.filing().setRenameText(QStringLiteral(" \t "));
    EXPECT_EQ(name().shownName(), isolatedName("Rent-Invoice.pdf"));
    EXPECT_EQ(name().pendingLine(), "");
}

TEST_F(Renaming, ANameWithoutExtensionAndRenamingSwitchedOff) {
    arrive("README");
    ASSERT_TRUE(h.settle());
    h.filing().setRenameText(QStringLiteral("Notes"));
    EXPECT_EQ(name().shownName(), isolatedName("Notes"));
    EXPECT_EQ(name().suffix(), "");
    EXPECT_EQ(name().hint(), "The new name is used when it files.");

    h.preferences().set(Settings::renameEnabled, false);
    EXPECT_FALSE(name().canRename());
    EXPECT_EQ(name().tooltip(), isolatedName("README"));
    name().click();
    EXPECT_FALSE(name().editing());
    screen.setRenaming(true);
    EXPECT_FALSE(name().editorShown());       // wanted, but not possible
    EXPECT_EQ(name().pendingLine(), "it will file as this, was " + isolatedName("README"));  // still shown
}

TEST_F(Renaming, AnotherFileClosesTheEditorWithoutKeepingTheDraft) {
    arrive("first.txt");
    ASSERT_TRUE(h.settle());
    screen.rename();
    name().setDraft(QStringLiteral("typed but not used"));
    arrive("second.txt");
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.captureQueue().currentFile(), download("second.txt"));
    EXPECT_FALSE(screen.renaming());
    EXPECT_EQ(h.filing().renameText(), "");
}

// A name that carries its own direction controls would show its letters in an order they do not
// have: "bill<RLO>fdp.exe" reads "billexe.pdf"; a line break would hide what follows it in a
// one-line row. Those characters show as a visible mark instead.
TEST(ShownName, ControlsInsideANameShowAsAMarkAndActNot) {
    const QString isolate = QStringLiteral(u"\u200E\u2066"), end = QStringLiteral(u"\u2069");
    struct Case {
        const char16_t* name;
        const char16_t* shown;
    };
    for (const Case& test : {Case{u"bill\u202Efdp.exe", u"bill\uFFFDfdp.exe"},
                             Case{u"\u202Aa\u202Bb\u202Cc\u202Dd", u"\uFFFDa\uFFFDb\uFFFDc\uFFFDd"},
                             Case{u"x\u2066y\u2067z\u2068w\u2069.pdf", u"x\uFFFDy\uFFFDz\uFFFDw\uFFFD.pdf"},
                             Case{u"\u05D7\u05E9\u05D1\u05D5\u05DF.pdf", u"\u05D7\u05E9\u05D1\u05D5\u05DF.pdf"},
                             Case{u"March\u200Frent.pdf", u"March\u200Frent.pdf"},
                             Case{u"line\nbreak\r\t.pdf", u"line\uFFFDbreak\uFFFD\uFFFD.pdf"},
                             Case{u"a\u2028b\u2029c\u0085.pdf", u"a\uFFFDb\uFFFDc\uFFFD.pdf"}}) {
        EXPECT_EQ(isolatedName(QString::fromUtf16(test.name)),
                  isolate + QString::fromUtf16(test.shown) + end)
            << QString::fromUtf16(test.name).toStdString();
    }
    // The stand-ins for the bytes of a name that is not UTF-8 show as the mark too; a character
    // beyond the first plane stays whole.
    EXPECT_EQ(isolatedName(toQString("\xE9t\xE9 \xF0\x9F\x93\x84.pdf")),
              isolate + QStringLiteral(u"\uFFFDt\uFFFD \U0001F4C4.pdf") + end);
}

TEST_F(Renaming, TheFocusGoesToTheEditorWhenItIsOpenElseToTheSearchField) {
    arrive("first.txt");
    ASSERT_TRUE(h.settle());
    int searchFocus = 0, editorFocus = 0;
    QObject::connect(&screen, &InboxScreenModel::focusSearch, [&] { ++searchFocus; });
    QObject::connect(&name(), &SubjectNameModel::focusEditor, [&] { ++editorFocus; });
    screen.rename();
    screen.requestSearchFocus();  // the decision panel shows again (Back from the browser)
    ASSERT_TRUE(waitUntil([&] { return editorFocus == 1; }));
    spin(100ms);
    EXPECT_EQ(searchFocus, 0);

    arrive("second.txt");  // closes the editor; the field takes the focus a moment later
    ASSERT_TRUE(waitUntil([&] { return searchFocus == 1; }));
}

class Filed : public InboxHome {
protected:
    FiledScreenModel filed;
};

// The fault this guards against: the big figure was the first "N%" of the summary, so a folder
// named with a percentage showed a saving that never happened.
TEST_F(Filed, TheBigFigureIsTheFilingsOwnSavingNeverANumberInTheSummary) {
    arrive("note.txt");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("100% Organic"));
    ASSERT_TRUE(h.settle());
    h.serve(filed);
    EXPECT_EQ(filed.summary(), "Filed to 100% Organic");
    EXPECT_EQ(filed.savingText(), "");
    h.scheduler.advance(Filing::filedSummaryDuration);

    const std::string scan = download("scan.pdf");
    PackingFixtures::writeScannedPdf(scan, {PackingFixtures::photoJpeg(1275, 1650, 95)}, 1275, 1650,
                                     3, 150);
    h.captureQueue().enqueue({scan}, false);
    h.preferences().setReduceSizeByDefault(true);
    h.preferences().setReduceTargetMB(0);
    h.filing().fileCurrent(folder("100% Organic"));
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(h.filing().lastFiledSaving());
    FiledScreenModel shrunk;
    h.serve(shrunk);
    EXPECT_EQ(shrunk.savingText(), QStringLiteral("%1%").arg(*h.filing().lastFiledSaving()));
    EXPECT_NE(shrunk.savingText(), "100%");
}

TEST_F(Filed, ItShowsTheLatestFilingAndKeepsShowingItAfterUndo) {
    h.serve(filed);
    EXPECT_FALSE(filed.event());  // an empty history: header and confirmation only

    arrive("bill.pdf");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    FiledScreenModel screenAfter;
    h.serve(screenAfter);
    ASSERT_TRUE(screenAfter.event());
    const ShownFiling shown = screenAfter.shownEvent();
    EXPECT_EQ(shown.sourceName, "bill.pdf");
    EXPECT_EQ(shown.movedToPath, toQString(inDocuments("Taxes/bill.pdf")));
    EXPECT_EQ(shown.folderName, "Taxes");

    screenAfter.undo();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(home.path("home/Downloads/bill.pdf")));
    EXPECT_EQ(h.filing().recentEvents().front().action, FilingAction::undone);
    EXPECT_EQ(screenAfter.shownEvent().sourceName, "bill.pdf");
}

// The Filed screen is kept between filings: put away it follows nothing, and each time it shows
// again it shows the latest filing's summary and filing, never those of the one before.
TEST_F(Filed, KeptBetweenFilingsItShowsTheLatestFilingEachTimeItShowsAgain) {
    arrive("bill.pdf");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.serve(filed);
    ASSERT_EQ(filed.summary(), "Filed to Taxes");
    ASSERT_EQ(filed.shownEvent().sourceName, "bill.pdf");

    filed.setShown(false);
    h.scheduler.advance(Filing::filedSummaryDuration);
    QSignalSpy announced(&filed, &FiledScreenModel::eventChanged);
    arrive("receipt.pdf");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(announced.count(), 0);

    filed.setShown(true);
    EXPECT_GE(announced.count(), 1);
    EXPECT_EQ(filed.summary(), "Filed to Receipts");
    EXPECT_EQ(filed.savingText(), "");
    EXPECT_EQ(filed.shownEvent().sourceName, "receipt.pdf");
    EXPECT_EQ(filed.shownEvent().folderName, "Receipts");
}

// The Filed screen is gone a moment after its Undo: a put-back that failed is said by the empty
// Inbox that follows it.
TEST_F(Filed, AFailedUndoIsSaidByTheEmptyInboxThatFollows) {
    arrive("bill.pdf");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    h.serve(filed);
    fs::remove(inDocuments("Taxes/bill.pdf"));

    filed.undo();
    ASSERT_TRUE(h.settle());
    h.scheduler.advance(Filing::filedSummaryDuration);
    EmptyInboxModel empty;
    h.serve(empty);
    EXPECT_TRUE(empty.problem().startsWith("Couldn't undo")) << empty.problem().toStdString();
}

class EmptyInbox : public InboxHome {
protected:
    void SetUp() override {
        InboxHome::SetUp();
        h.serve(empty);
    }
    EmptyInboxModel empty;
};

TEST_F(EmptyInbox, WithoutAWatcherItSaysPausedAndResumeStartsWatching) {
    ASSERT_FALSE(h.watching().watcher());
    EXPECT_EQ(empty.banner(), EmptyInboxModel::Banner::paused);
    EXPECT_EQ(empty.bannerTitle(), "Wendix is paused");
    EXPECT_EQ(empty.bannerDetail(),
              "Nothing new is being caught. Resume, and downloads turn up here again.");
    EXPECT_EQ(empty.bannerLink(), "Resume");
    empty.runBannerAction();
    ASSERT_TRUE(h.watching().watcher());
    EXPECT_TRUE(h.watching().watcher()->isWatching());
    EXPECT_EQ(empty.banner(), EmptyInboxModel::Banner::none);
}

TEST_F(EmptyInbox, AWatcherThatCouldNotStartSaysSoAndTriesAgain) {
    // Every watched folder is a file by now, so no stream starts.
    const char* watched[] = {"home/Downloads", "home/Quorvantel Inbox"};
    for (const char* folder : watched) {
        fs::remove_all(home.path(folder));
        home.file(folder, "not a folder");
    }
    h.watching().toggleWatching();
    ASSERT_TRUE(h.watching().watcher());
    ASSERT_FALSE(h.watching().watcher()->isWatching());
    EXPECT_EQ(empty.banner(), EmptyInboxModel::Banner::access);
    EXPECT_EQ(empty.bannerTitle(), "Wendix can't watch Downloads");
    // Nothing about a permission this system does not have.
    EXPECT_FALSE(empty.bannerDetail().contains("Full Disk Access"));
    EXPECT_EQ(empty.bannerLink(), "Try again");
    empty.runBannerAction();
    EXPECT_FALSE(h.watching().watcher()->isWatching());  // still no folder to watch
    EXPECT_EQ(empty.banner(), EmptyInboxModel::Banner::access);

    // Once the folders are back, trying again watches.
    for (const char* folder : watched) {
        fs::remove(home.path(folder));
        home.folder(folder);
    }
    empty.runBannerAction();
    EXPECT_TRUE(h.watching().watcher()->isWatching());
    EXPECT_EQ(empty.banner(), EmptyInboxModel::Banner::none);
}

TEST_F(EmptyInbox, TheCardCountsFilingsAndOffersTheLatestThatStillStands) {
    EXPECT_FALSE(empty.showsCard());
    EXPECT_FALSE(empty.last());

    for (const char* name : {"first.txt", "second.txt"}) {
        arrive(name);
        ASSERT_TRUE(h.settle());
        h.filing().fileCurrent(folder("Taxes"));
        ASSERT_TRUE(h.settle());
    }
    EXPECT_TRUE(empty.showsCard());
    EXPECT_EQ(empty.countText(), "2");
    ASSERT_TRUE(empty.last());
    EXPECT_EQ(empty.shownLast().sourceName, "second.txt");
    EXPECT_EQ(empty.lastLine(), "last one, " + isolatedName("second.txt") + ", just now");
    h.clock->advance(3h);
    EXPECT_EQ(empty.lastLine(), "last one, " + isolatedName("second.txt") + ", 3 hours ago");

    // The latest one moved away by hand: once the user is back, the one before stands.
    fs::remove(inDocuments("Taxes/second.txt"));
    EXPECT_EQ(empty.shownLast().sourceName, "second.txt");  // looked at on signals, not reads
    applicationBecomesActive();
    EXPECT_EQ(empty.shownLast().sourceName, "first.txt");
    empty.undoLast();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(home.path("home/Downloads/first.txt")));
    EXPECT_FALSE(empty.last());
    EXPECT_TRUE(empty.showsCard());  // the count stays: both were filed

    empty.chooseFile();
    EXPECT_EQ(h.picker.messages.back(), "Choose files to file");
}

// With nothing waiting there is no document to show a problem under: the empty Inbox says what
// failed, a put-back of its card or a drop that could not be kept.
TEST_F(EmptyInbox, WhatFailedWhileNothingWaitsIsShown) {
    QSignalSpy announced(&empty, &EmptyInboxModel::problemChanged);
    arrive("bill.txt");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(empty.problem(), "");

    // Where it came from is a file now: it cannot go back.
    fs::remove_all(home.path("home/Downloads"));
    home.file("home/Downloads", "a file, not a folder");
    empty.undoLast();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Taxes/bill.txt")));
    EXPECT_TRUE(empty.problem().startsWith("Couldn't undo")) << empty.problem().toStdString();
    EXPECT_GE(announced.count(), 1);

    fs::remove(home.path("home/Downloads"));
    home.folder("home/Downloads");
    empty.undoLast();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(empty.problem(), "");

    h.filing().fileCurrent(folder("Taxes"));  // the put-back file joined the queue again
    ASSERT_TRUE(h.settle());
    fs::remove_all(home.folders().inbox);
    home.file(std::string("home/") + UserFolders::inboxName, "a file, not a folder");
    h.captureQueue().enqueueDroppedData(QByteArray("%PDF-1.4"), QStringLiteral("pdf"));
    EXPECT_EQ(empty.problem(), "Couldn't read the dropped item.");
}

// The empty Inbox is kept between filings: put away it counts nothing, and shown again it counts
// afresh and finds the latest filing, without the failed put-back it said before.
TEST_F(EmptyInbox, KeptBetweenFilingsItReadsEverythingAgainWhenItShowsAgain) {
    arrive("bill.txt");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    fs::remove_all(home.path("home/Downloads"));
    home.file("home/Downloads", "a file, not a folder");
    empty.undoLast();
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(empty.problem().startsWith("Couldn't undo")) << empty.problem().toStdString();
    fs::remove(home.path("home/Downloads"));
    home.folder("home/Downloads");

    empty.setShown(false);
    QSignalSpy announced(&empty, &EmptyInboxModel::cardChanged);
    arrive("second.txt");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(announced.count(), 0);

    empty.setShown(true);
    EXPECT_GE(announced.count(), 1);
    EXPECT_EQ(empty.countText(), "2");
    EXPECT_EQ(empty.shownLast().sourceName, "second.txt");
    EXPECT_EQ(empty.problem(), "");
}

TEST_F(EmptyInbox, TheCountIsKeptUntilTheHistoryChanges) {
    QSignalSpy announced(&empty, &EmptyInboxModel::cardChanged);
    arrive("first.txt");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(empty.countText(), "1");
    const int announcements = announced.count();
    EXPECT_GE(announcements, 1);

    // A filing stored behind the controller's back is not counted until the history changes:
    // reading the card does not ask the store.
    FilingEvent elsewhere;
    elsewhere.id = "recorded-elsewhere";
    elsewhere.timestamp = h.clock->now();
    elsewhere.sourceName = "elsewhere.txt";
    elsewhere.destinationFolderID = folder("Taxes").id;
    elsewhere.action = FilingAction::filed;
    h.store().appendEvent(elsewhere);
    EXPECT_EQ(empty.countText(), "1");
    EXPECT_EQ(announced.count(), announcements);

    arrive("second.txt");
    ASSERT_TRUE(h.settle());
    h.filing().fileCurrent(folder("Taxes"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(empty.countText(), "3");
    EXPECT_GT(announced.count(), announcements);
}

}  // namespace
}  // namespace qv::TestSupport

// The drawn Inbox in the real main window over a real controller: a waiting PDF filed with the
// keyboard alone, and each of the Inbox's faces drawn without a QML warning in every appearance.

#include <gtest/gtest.h>

#include <QLocale>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ControllerHarness.h"
#include "QmlTestSupport.h"
#include "bridge/PathText.h"
#include "core/WriterProcess.h"
#include "core/features_fixtures.h"
#include "core/packing_fixtures.h"
#include "models/ConfinedThumbnailMaker.h"
#include "models/DocumentThumbnail.h"
#include "models/InboxScreenModel.h"
#include "models/IsolatedName.h"
#include "models/ViewRehearsal.h"
#include "platform/ChildProcess.h"
#include "shell/Application.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;

class InboxQml : public MainWindowSectionTest {
protected:
    // A started controller whose Documents place holds Taxes and Receipts, each filed into once,
    // so that a new document is offered both; with `watching`, what lands in Downloads is caught.
    void start(bool watching = false) {
        documents = h.home.folder("home/Documents");
        for (const char* folder : {"Taxes", "Receipts"})
            h.home.folder(std::string("home/Documents/") + folder);
        AppController& c = h.make();
        h.preferences().set(Settings::localFolderPaths, {documents});
        h.preferences().set(Settings::onboardingDone, true);
        h.preferences().set(Settings::watchDownloads, watching);
        h.preferences().set(Settings::revealAfterFiling, false);
        c.bootstrap();
        EXPECT_TRUE(h.settle());
        for (const char* folder : {"Taxes", "Receipts"}) {
            h.captureQueue().enqueue({h.home.file("home/Downloads/earlier.txt", "earlier")}, false);
            EXPECT_TRUE(h.settle());
            h.filing().fileCurrent(indexed(folder));
            EXPECT_TRUE(h.settle());
        }
        h.scheduler.advance(Filing::filedSummaryDuration);
    }
    IndexedFolder indexed(const std::string& name) {
        for (const IndexedFolder& folder : h.index().folders())
            if (folder.path == documents + "/" + name) return folder;
        ADD_FAILURE() << "not indexed: " << name;
        return {};
    }
    InboxScreenModel* model() {
        return qobject_cast<InboxScreenModel*>(screen()->property("model").value<QObject*>());
    }
    std::string state() { return model()->stateName().toStdString(); }
    // A small PDF named `name` just downloaded (not yet caught); its path.
    std::string pdf(const char* name) {
        return h.home.file(std::string("home/Downloads/") + name, "%PDF-1.4\n%%EOF\n");
    }
    // What has the keyboard focus, by name (or type when it has none).
    std::string focused() {
        const QQuickItem* item = window->activeFocusItem();
        if (!item) return "nothing";
        return item->objectName().isEmpty() ? item->metaObject()->className()
                                            : item->objectName().toStdString();
    }
    // The window drew its current state once more (a still scene draws no further frames).
    bool drawn() {
        QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
        window->update();
        return waitUntil([&] { return frames.count() >= 1; }, std::chrono::seconds(10));
    }

    // Whether the window comes to rest within `seconds`: a whole second passes without a frame.
    bool comesToRest(int seconds) {
        for (int second = 0; second < seconds; ++second) {
            QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
            spin(std::chrono::seconds(1));
            if (frames.isEmpty()) return true;
        }
        return false;
    }

    std::string documents;
};

TEST_P(InboxQml, DownAndReturnFileTheWaitingPdfIntoTheHighlightedFolder) {
    start();
    const std::string pdf = h.home.file("home/Downloads/invoice.pdf", "%PDF-1.4\n%%EOF\n");
    h.captureQueue().enqueue({pdf}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    ASSERT_EQ(state(), "filing");
    ASSERT_GE(model()->palette()->rowCount(), 2);

    // The search field takes the focus by itself.
    QQuickItem* field = findItem(screen(), "searchField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    const int before = model()->palette()->activeIndex().value_or(-1);
    QTest::keyClick(window.get(), Qt::Key_Down);
    ASSERT_EQ(model()->palette()->activeIndex(), before + 1);
    const std::string highlighted = model()->palette()->target()->path;
    QQuickItem* row = findItem(screen(), QStringLiteral("paletteRow-%1").arg(before + 1));
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->property("highlighted").toBool());

    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(fs::exists(highlighted + "/invoice.pdf"));
    EXPECT_FALSE(fs::exists(pdf));
    ASSERT_TRUE(drawn());
    EXPECT_EQ(state(), "filed");
    QQuickItem* summary = findItem(screen(), "filedSummary");
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->property("text").toString(),
              "Filed to " + toQString(fs::path(highlighted).filename().string()));
    QQuickItem* name = findItem(screen(), "filedName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->property("text").toString(), isolatedName("invoice.pdf"));

    // The keyboard stays in the Inbox: the Filed screen's first control has the focus, Tab goes on
    // to Undo, and the empty Inbox that follows takes the focus in turn.
    QQuickItem* show = findItem(screen(), "showFiled");
    ASSERT_NE(show, nullptr);
    EXPECT_TRUE(waitUntil([&] { return show->hasActiveFocus(); }))
        << "focus on " << focused();
    EXPECT_TRUE(show->property("visualFocus").toBool());
    QTest::keyClick(window.get(), Qt::Key_Tab);
    QQuickItem* undo = findItem(screen(), "undoFiled");
    ASSERT_NE(undo, nullptr);
    EXPECT_TRUE(undo->hasActiveFocus()) << "focus on " << focused();
    h.scheduler.advance(Filing::filedSummaryDuration);
    ASSERT_TRUE(waitUntil([&] { return state() == "empty"; }));
    QQuickItem* choose = findItem(screen(), "chooseFile");
    ASSERT_NE(choose, nullptr);
    EXPECT_TRUE(waitUntil([&] { return choose->hasActiveFocus(); }))
        << "focus on " << focused();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// The walk of a keyboard user: the name typed in the rename editor, Return to use it, then Down
// and Return in the search with no click between; Escape out of the editor as well.
TEST_P(InboxQml, AfterRenamingTheKeyboardFilesWithoutAClick) {
    start();
    h.preferences().set(Settings::renameEnabled, true);
    const std::string first = h.home.file("home/Downloads/scan.pdf", "%PDF-1.4\n%%EOF\n");
    const std::string second = h.home.file("home/Downloads/later.pdf", "%PDF-1.4\n%%EOF\n");
    h.captureQueue().enqueue({first}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    QQuickItem* search = findItem(screen(), "searchField");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(waitUntil([&] { return search->hasActiveFocus(); }));

    const auto renameWith = [&](const char* typed, Qt::Key closing) {
        model()->rename();
        QQuickItem* field = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            field = findItem(screen(), "renameField");
            return field && field->hasActiveFocus();
        }));
        QMetaObject::invokeMethod(field, "selectAll");
        for (const char* letter = typed; *letter != '\0'; ++letter)
            QTest::keyClick(window.get(), *letter);
        QTest::keyClick(window.get(), closing);
        ASSERT_FALSE(model()->renaming());
        ASSERT_TRUE(waitUntil([&] { return search->hasActiveFocus(); }));
    };
    renameWith("Tax letter", Qt::Key_Return);
    EXPECT_EQ(h.filing().renameText(), "Tax letter");
    QTest::keyClick(window.get(), Qt::Key_Down);
    ASSERT_TRUE(model()->palette()->target());
    const std::string into = model()->palette()->target()->path;
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(fs::exists(into + "/Tax letter.pdf"));

    h.captureQueue().enqueue({second}, false);
    ASSERT_TRUE(h.settle());
    // The filing view is made afresh for it.
    ASSERT_TRUE(waitUntil([&] {
        search = findItem(screen(), "searchField");
        return search && search->hasActiveFocus();
    }));
    renameWith("Never used", Qt::Key_Escape);
    EXPECT_EQ(h.filing().renameText(), "");
    QTest::keyClick(window.get(), Qt::Key_Down);
    ASSERT_TRUE(model()->palette()->target());
    const std::string again = model()->palette()->target()->path;
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(fs::exists(again + "/later.pdf"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// The name reached from the keyboard: Return opens the editor on the name without its ending,
// all of it selected, and the keys typed at once, before any further turn of the event loop,
// replace it.
TEST_P(InboxQml, ReturnOnTheNameOpensTheEditorAndWhatIsTypedAtOnceReplacesTheName) {
    start();
    h.preferences().set(Settings::renameEnabled, true);
    const std::string pdf =
        h.home.file("home/Downloads/Northwind Invoice 035.pdf", "%PDF-1.4\n%%EOF\n");
    h.captureQueue().enqueue({pdf}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    QQuickItem* search = findItem(screen(), "searchField");
    ASSERT_NE(search, nullptr);
    ASSERT_TRUE(waitUntil([&] { return search->hasActiveFocus(); }));
    QQuickItem* name = findItem(screen(), "nameButton");
    ASSERT_NE(name, nullptr);
    name->forceActiveFocus(Qt::TabFocusReason);

    QTest::keyClick(window.get(), Qt::Key_Return);
    QQuickItem* field = findItem(screen(), "renameField");
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->hasActiveFocus()) << "focus on " << focused();
    EXPECT_EQ(field->property("selectedText").toString(), "Northwind Invoice 035");
    for (const char letter : std::string("Inv")) QTest::keyClick(window.get(), letter);
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(h.filing().renameText(), "Inv");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// Each action circle of the Inbox pressed with the pointer, in the real views, and what it did to
// the file waiting: set aside, left, moved to the Trash, filed under the name typed after Rename,
// shrunk on its way after Shrink, and every waiting file filed by "File all".
TEST_P(InboxQml, EachActionCircleDoesWhatItSaysToTheWaitingFile) {
    start();
    h.preferences().set(Settings::renameEnabled, true);
    h.preferences().setReduceTargetMB(0);
    const std::string aside = pdf("aside.pdf"), left = pdf("left.pdf"), binned = pdf("binned.pdf"),
                      named = pdf("scan.pdf");
    const std::string photo =
        h.home.file("home/Downloads/photo.jpg", PackingFixtures::photoJpeg(1600, 1200, 95));
    const auto photoSize = fs::file_size(photo);
    h.captureQueue().enqueue({aside, left, binned, named, photo}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.captureQueue().currentFile(), aside);
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();

    const auto press = [&](const char* circle) {
        QQuickItem* item = findItem(screen(), circle);
        ASSERT_NE(item, nullptr) << circle;
        ASSERT_TRUE(waitUntil([&] { return item->isVisible() && item->isEnabled(); })) << circle;
        ASSERT_TRUE(takesClicks(window.get()));
        ASSERT_TRUE(drawn());
        QTest::mouseClick(window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        ASSERT_TRUE(h.settle());
    };
    const auto type = [&](const char* field, const std::string& text) {
        QQuickItem* input = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            input = findItem(screen(), field);
            return input && input->hasActiveFocus();
        })) << field;
        for (const char letter : text) QTest::keyClick(window.get(), letter);
    };
    const auto skipped = [&](const std::string& path) {
        const auto& list = h.captureQueue().recentlySkipped();
        return std::any_of(list.begin(), list.end(),
                           [&](const CaptureQueue::SkippedFile& entry) { return entry.path == path; });
    };

    press("setAsideAction");
    EXPECT_TRUE(fs::exists(aside));
    EXPECT_TRUE(skipped(aside));
    ASSERT_EQ(h.captureQueue().currentFile(), left);

    press("leaveAction");
    EXPECT_TRUE(fs::exists(left));
    EXPECT_FALSE(skipped(left));
    ASSERT_EQ(h.captureQueue().currentFile(), binned);

    press("deleteAction");
    EXPECT_FALSE(fs::exists(binned));
    EXPECT_TRUE(fs::exists(h.home.path("trash-can/binned.pdf")));
    ASSERT_EQ(h.captureQueue().currentFile(), named);

    press("renameAction");
    type("renameField", "Tax letter");
    QTest::keyClick(window.get(), Qt::Key_Return);
    type("searchField", "taxes");
    ASSERT_EQ(model()->primaryTitle(), "File it");
    press("primaryAction");
    EXPECT_TRUE(fs::exists(documents + "/Taxes/Tax letter.pdf"));
    EXPECT_FALSE(fs::exists(named));
    ASSERT_EQ(h.captureQueue().currentFile(), photo);

    press("shrinkAction");
    EXPECT_TRUE(h.preferences().reduceSizeByDefault());
    type("searchField", "receipts");
    press("primaryAction");
    const std::string shrunk = documents + "/Receipts/photo.jpg";
    ASSERT_TRUE(fs::exists(shrunk));
    EXPECT_LT(fs::file_size(shrunk), photoSize);
    EXPECT_EQ(fs::file_size(h.home.path("trash-can/photo.jpg")), photoSize);
    h.scheduler.advance(Filing::filedSummaryDuration);

    const std::string first = pdf("first.pdf"), second = pdf("second.pdf");
    h.captureQueue().enqueue({first, second}, false);
    ASSERT_TRUE(h.settle());
    type("searchField", "taxes");
    ASSERT_EQ(model()->primaryTitle(), "File all 2");
    press("primaryAction");
    EXPECT_TRUE(fs::exists(documents + "/Taxes/first.pdf"));
    EXPECT_TRUE(fs::exists(documents + "/Taxes/second.pdf"));
    EXPECT_TRUE(h.captureQueue().files().empty());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// The filing view is kept while the Inbox shows something else. Each document that follows
// finds it as a view just made: the search empty and holding the keyboard, the decision panel
// in place of the pane that was open, and no question left open by the files that went.
TEST_P(InboxQml, EachDocumentFindsTheFilingViewAsIfMadeForIt) {
    start();
    const auto searchHasTheKeyboard = [&] {
        return waitUntil([&] {
            QQuickItem* field = findItem(screen(), "searchField");
            return field && field->isVisible() && field->hasActiveFocus();
        });
    };
    h.captureQueue().enqueue({pdf("first.pdf")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    ASSERT_TRUE(searchHasTheKeyboard());
    for (const char letter : std::string("taxes")) QTest::keyClick(window.get(), letter);
    ASSERT_EQ(model()->palette()->query(), "taxes");
    QTest::keyClick(window.get(), Qt::Key_Down);
    ASSERT_TRUE(model()->palette()->target());
    const std::string into = model()->palette()->target()->path;
    QTest::keyClick(window.get(), Qt::Key_Return);
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(fs::exists(into + "/first.pdf"));
    ASSERT_EQ(state(), "filed");

    // Typed text does not follow the filed document.
    h.captureQueue().enqueue({pdf("second.pdf")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(state(), "filing");
    ASSERT_TRUE(searchHasTheKeyboard());
    EXPECT_EQ(findItem(screen(), "searchField")->property("text").toString(), "");

    // A pane open when its document is filed goes with it.
    model()->browseAll();
    ASSERT_TRUE(drawn());
    ASSERT_NE(findItem(screen(), "browsePane"), nullptr);
    h.filing().fileCurrent(indexed("Receipts"));
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(fs::exists(documents + "/Receipts/second.pdf"));
    const std::string third = pdf("third.pdf"), fourth = pdf("fourth.pdf");
    h.captureQueue().enqueue({third, fourth}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(state(), "filing");
    ASSERT_TRUE(drawn());
    EXPECT_EQ(findItem(screen(), "browsePane"), nullptr);
    QQuickItem* palette = findItem(screen(), "folderPalette");
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->isVisible());
    ASSERT_TRUE(searchHasTheKeyboard());

    // The delete-all question does not stay open over the Inbox once the files it asked about
    // left the queue, and it opens again for the next files.
    model()->askDeleteAll();
    ASSERT_TRUE(drawn());
    QQuickItem* question = findItem(window.get(), "deleteAllQuestion");
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->isVisible());
    h.captureQueue().remove({third, fourth});
    ASSERT_TRUE(h.settle());
    ASSERT_NE(state(), "filing");
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(question->isVisible());
    EXPECT_FALSE(model()->confirmingDeleteAll());
    h.captureQueue().enqueue({pdf("fifth.pdf"), pdf("sixth.pdf")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(searchHasTheKeyboard());
    model()->askDeleteAll();
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(question->isVisible());
    model()->cancelDeleteAll();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// The animations at or below `root` that are running, by the name of the item they belong to.
std::vector<std::string> runningAnimations(QObject* root) {
    std::vector<std::string> running;
    for (QObject* object : root->findChildren<QObject*>()) {
        if (!object->inherits("QQuickAbstractAnimation") || !object->property("running").toBool())
            continue;
        QObject* owner = object->parent();
        while (owner && owner->objectName().isEmpty()) owner = owner->parent();
        running.push_back(owner ? owner->objectName().toStdString() : "?");
    }
    return running;
}

// What the Inbox no longer shows does not move: the filing view, put away as its document is
// filed and changed out of sight, is at rest at once (a view animating out of sight keeps the
// window drawing frames nobody sees). Shown again, it still comes in as a view just made.
TEST_P(InboxQml, TheFilingViewOutOfSightIsAtRest) {
    start();
    h.captureQueue().enqueue({pdf("first.pdf")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    ASSERT_TRUE(drawn());
    QQuickItem* filingView = findItem(screen(), "inboxFiling");
    ASSERT_NE(filingView, nullptr);

    h.filing().fileCurrent(indexed("Taxes"));
    ASSERT_TRUE(waitUntil([&] { return state() != "filing"; }));
    // A frame later an animation started by the change would have moved its part.
    ASSERT_TRUE(drawn());
    ASSERT_FALSE(filingView->isVisible());
    EXPECT_EQ(runningAnimations(filingView), std::vector<std::string>{});
    QQuickItem* name = findItem(filingView, "subjectName");
    QQuickItem* nameFace = findItem(filingView, "nameDisplay");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(nameFace, nullptr);
    EXPECT_EQ(name->height(), nameFace->implicitHeight());
    EXPECT_EQ(nameFace->opacity(), 1.0);

    h.captureQueue().enqueue({pdf("second.pdf")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(state(), "filing");
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(filingView->isVisible());
    EXPECT_EQ(nameFace->opacity(), 1.0);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// Rows arriving or leaving after the document shows move nothing below the palette, and a row
// that is pressed holds the rows until the click that files into it.
TEST_P(InboxQml, TheActionCirclesStayPutWhileRowsComeAndGo) {
    start();
    const std::string pdf = h.home.file("home/Downloads/invoice.pdf", "%PDF-1.4\n%%EOF\n");
    h.captureQueue().enqueue({pdf}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    QQuickItem* column = findItem(screen(), "modeColumn");
    QQuickItem* actions = findItem(screen(), "actions");
    ASSERT_TRUE(column && actions);
    // The decision panel has come in (it grows from a touch smaller).
    ASSERT_TRUE(waitUntil([&] { return column->scale() == 1; }));
    const int rows = model()->palette()->rowCount();
    ASSERT_GE(rows, 2);
    const QPointF before = actions->mapToScene(QPointF(0, 0));

    model()->palette()->neverSuggestRow(0);
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(drawn());
    ASSERT_EQ(model()->palette()->rowCount(), rows - 1);
    EXPECT_EQ(actions->mapToScene(QPointF(0, 0)), before);

    // Nor does typing a search, which offers more rows than suggestions are; nor clearing it.
    QQuickItem* field = findItem(screen(), "searchField");
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    QTest::keyClick(window.get(), Qt::Key_E);
    ASSERT_TRUE(model()->palette()->searching());
    ASSERT_TRUE(drawn());
    EXPECT_EQ(actions->mapToScene(QPointF(0, 0)), before);
    QTest::keyClick(window.get(), Qt::Key_Escape);
    ASSERT_FALSE(model()->palette()->searching());
    ASSERT_TRUE(drawn());
    EXPECT_EQ(actions->mapToScene(QPointF(0, 0)), before);

    QQuickItem* row = findItem(screen(), "paletteRow-0");
    ASSERT_NE(row, nullptr);
    const std::string pressed = model()->palette()->rows()[0].item.folder.path;
    const QPoint at = row->mapToScene(QPointF(row->width() / 2, row->height() / 2)).toPoint();
    ASSERT_TRUE(takesClicks(window.get()));
    QTest::mousePress(window.get(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(model()->palette()->rowsHeld());
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, at);
    EXPECT_FALSE(model()->palette()->rowsHeld());
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(fs::exists(pressed + "/invoice.pdf"));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// A secondary click on a palette row opens the row's menu and files nothing (it filed the
// document into the row, as a click does).
TEST_P(InboxQml, ASecondaryClickOnARowOpensItsMenuAndFilesNothing) {
    start();
    const std::string pdf = h.home.file("home/Downloads/invoice.pdf", "%PDF-1.4\n%%EOF\n");
    h.captureQueue().enqueue({pdf}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    QQuickItem* column = findItem(screen(), "modeColumn");
    ASSERT_NE(column, nullptr);
    ASSERT_TRUE(waitUntil([&] { return column->scale() == 1; }));
    QQuickItem* row = findItem(screen(), "paletteRow-0");
    ASSERT_NE(row, nullptr);

    ASSERT_TRUE(secondaryClickOpens(row, "paletteRowMenu"));
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_EQ(state(), "filing");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// The faults this guards against: the paused banner was drawn over the mark and left a hole once
// watching resumed, and the record card's Undo stood at the card's far edge, away from its line.
TEST_P(InboxQml, TheEmptyInboxKeepsItsBannerInLineAndUndoBesideItsFiling) {
    start();  // two filings, and no watcher: paused
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    ASSERT_EQ(state(), "empty");
    QQuickItem* mark = findItem(screen(), "emptyInboxMark");
    QQuickItem* choose = findItem(screen(), "chooseFile");
    QQuickItem* banner = findItem(screen(), "watchBanner");
    QQuickItem* card = findItem(screen(), "statsCard");
    QQuickItem* line = findItem(screen(), "lastLine");
    QQuickItem* undo = findItem(screen(), "undoLast");
    ASSERT_TRUE(mark && choose && banner && card && line && undo);
    const auto top = [&](QQuickItem* item) { return item->mapToItem(screen(), QPointF(0, 0)).y(); };
    const auto bottom = [&](QQuickItem* item) { return top(item) + item->height(); };
    ASSERT_TRUE(banner->isVisible());
    EXPECT_GT(top(banner), bottom(mark));
    EXPECT_NEAR(top(banner), bottom(choose) + 28, 1);
    EXPECT_NEAR(top(card), bottom(banner) + 40, 1);
    const double lineEnd = line->mapToItem(card, QPointF(line->width(), 0)).x();
    EXPECT_NEAR(undo->mapToItem(card, QPointF(0, 0)).x(), lineEnd + 6, 1);
    EXPECT_FALSE(line->property("truncated").toBool());

    h.watching().toggleWatching();  // "Resume"
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(banner->isVisible());
    EXPECT_NEAR(top(card), bottom(choose) + 40, 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// While nothing waits, the filing view is drawn once out of sight, once the empty Inbox is drawn,
// so that the first document is not kept waiting while the window prepares its shadows and masks;
// the rehearsal takes no focus and goes once drawn.
TEST_P(InboxQml, TheEmptyInboxRehearsesTheFilingViewOnceWithoutTakingTheFocus) {
    AppController& c = h.make();
    h.preferences().set(Settings::onboardingDone, true);
    h.preferences().set(Settings::watchDownloads, false);
    c.bootstrap();
    ASSERT_TRUE(h.settle());
    h.preferences().setAppearance(QString::fromLatin1(GetParam()));
    registerAppModule(engine);
    window.reset(createWindow(engine, mainWindowUrl, h.services()));  // opens on the Inbox
    ASSERT_NE(window, nullptr) << warnings.text().toStdString();
    ASSERT_EQ(state(), "empty");
    auto* rehearsal = screen()->findChild<ViewRehearsal*>();
    QQuickItem* loader = findItem(screen(), "filingRehearsal");
    ASSERT_TRUE(rehearsal && loader);
    ASSERT_TRUE(rehearsal->wanted());
    // It waits behind the empty Inbox: the window's first frames are not held back by its own
    // (which left the Inbox blank for seconds after onboarding).
    EXPECT_FALSE(rehearsal->due());
    EXPECT_FALSE(loader->property("active").toBool());
    std::optional<bool> rehearsingAtFirstFrame;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, rehearsal, [&] {
        if (!rehearsingAtFirstFrame)
            rehearsingAtFirstFrame = loader->property("active").toBool();
    });
    QSignalSpy frames(window.get(), &QQuickWindow::frameSwapped);
    ASSERT_TRUE(rendered(window.get()));
    ASSERT_TRUE(waitUntil([&] { return rehearsingAtFirstFrame.has_value(); }));
    EXPECT_FALSE(*rehearsingAtFirstFrame);

    ASSERT_TRUE(waitUntil([&] { return loader->property("item").value<QObject*>() != nullptr; },
                          std::chrono::seconds(20)));
    // Its palette asks for the keyboard as the real one does; the window does not give it.
    auto* rehearsed = loader->property("item").value<QQuickItem*>();
    auto* rehearsedModel =
        qobject_cast<InboxScreenModel*>(rehearsed->property("model").value<QObject*>());
    ASSERT_NE(rehearsedModel, nullptr);
    QQuickItem* focused = window->activeFocusItem();
    emit rehearsedModel->focusSearch();
    EXPECT_EQ(window->activeFocusItem(), focused);

    ASSERT_TRUE(waitUntil([&] { return !rehearsal->wanted(); }, std::chrono::seconds(20)));
    EXPECT_GE(frames.count(), ViewRehearsal::framesToDraw);
    EXPECT_EQ(loader->property("item").value<QObject*>(), nullptr);
    EXPECT_EQ(window->activeFocusItem(), focused);
    EXPECT_EQ(state(), "empty");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// A document waiting while nobody acts has nothing new to show: once it has arrived (and what
// is read of it came in), the window stops drawing, but for the text cursor's blinking (switched
// off here). A view animating without end keeps it drawing for as long as the document waits.
TEST_P(InboxQml, AWaitingDocumentStopsTheWindowDrawingOnceItHasArrived) {
    struct CursorBlinkOff {
        QStyleHints* hints = QGuiApplication::styleHints();
        const int flashTime = hints->cursorFlashTime();
        CursorBlinkOff() { hints->setCursorFlashTime(0); }
        ~CursorBlinkOff() { hints->setCursorFlashTime(flashTime); }
    } blinkOff;
    start();
    h.captureQueue().enqueue({pdf("invoice.pdf")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(comesToRest(20)) << "still running: "
                                 << ::testing::PrintToString(
                                        runningAnimations(window->contentItem()));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// A document that lands while the user works in another application finds the main window in the
// background: the search field waits there for the keyboard, with no cursor blinking where nobody
// types, and has the keyboard as soon as the window comes forward. The fault this guards against:
// the field took the keyboard in the background, and its cursor kept the window drawing two
// frames a second for as long as the document waited.
TEST_P(InboxQml, ADocumentLandingInTheBackgroundLeavesTheWindowStillUntilItComesForward) {
    start();
    h.captureQueue().enqueue({pdf("first.pdf")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    const auto field = [&] { return findItem(screen(), "searchField"); };
    ASSERT_TRUE(waitUntil([&] { return field() && field()->hasActiveFocus(); }));
    ASSERT_GT(QGuiApplication::styleHints()->cursorFlashTime(), 0);  // the cursor blinks
    // The user left the keyboard on another control of the window.
    QTest::keyClick(window.get(), Qt::Key_Tab);
    ASSERT_FALSE(field()->hasActiveFocus());

    // The user goes to another application: no window of this one has the keyboard.
    {
        QWindow elsewhere;
        elsewhere.show();
        elsewhere.requestActivate();
        ASSERT_TRUE(waitUntil([&] { return !window->isActive(); }));
    }
    ASSERT_TRUE(waitUntil([&] { return QGuiApplication::focusWindow() == nullptr; }));
    h.captureQueue().enqueue({pdf("second.pdf")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(model()->currentPath(), toQString(h.home.path("home/Downloads/second.pdf")));
    // Once the search has been asked for, the window comes to rest.
    spin(std::chrono::milliseconds(4 * InboxScreenModel::focusDelayMs));
    ASSERT_TRUE(drawn());
    EXPECT_FALSE(field()->hasActiveFocus());
    EXPECT_TRUE(comesToRest(5)) << "focus on " << focused();

    window->requestActivate();
    ASSERT_TRUE(waitUntil([&] { return window->isActive(); }));
    EXPECT_TRUE(waitUntil([&] { return field()->hasActiveFocus(); })) << "focus on " << focused();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// A document waiting when the Inbox is first shown leaves nothing to rehearse.
TEST_P(InboxQml, AWaitingDocumentLeavesNothingToRehearse) {
    start();
    h.captureQueue().enqueue({h.home.file("home/Downloads/a.txt", "a")}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    auto* rehearsal = screen()->findChild<ViewRehearsal*>();
    ASSERT_NE(rehearsal, nullptr);
    EXPECT_FALSE(rehearsal->wanted());
    EXPECT_EQ(findItem(screen(), "filingRehearsal")->property("item").value<QObject*>(), nullptr);
}

TEST_P(InboxQml, EveryFaceDrawsWithoutWarnings) {
    start();
    h.captureQueue().enqueue({h.home.file("home/Downloads/a.pdf", "%PDF-1.4\n%%EOF\n"),
                              h.home.file("home/Downloads/b.txt", "b")},
                             false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    EXPECT_TRUE(findItem(screen(), "deleteAllLink")->isVisible());

    // Searching, and searching for nothing.
    model()->palette()->setQuery(QStringLiteral("tax"));
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(findItem(screen(), "clearButton")->isVisible());
    model()->palette()->setQuery(QStringLiteral("zzqx"));
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(findItem(screen(), "paletteEmpty")->isVisible());

    // The rename editor, the panes, the delete-all question.
    h.preferences().set(Settings::renameEnabled, true);
    model()->rename();
    ASSERT_TRUE(drawn());
    model()->browseAll();
    ASSERT_TRUE(drawn());
    EXPECT_TRUE(findItem(screen(), "backButton")->isVisible());
    // The pane takes the whole room beside the document column (at most 680), not a share of it.
    QQuickItem* column = findItem(screen(), "modeColumn");
    ASSERT_NE(column, nullptr);
    EXPECT_DOUBLE_EQ(findItem(screen(), "documentColumn")->width(), 300);
    const double room = column->parentItem()->width() - 300 - 36;
    EXPECT_DOUBLE_EQ(column->width(), std::min(680.0, room));
    EXPECT_DOUBLE_EQ(findItem(screen(), "browsePane")->width(), column->width());
    model()->newFolder();
    ASSERT_TRUE(drawn());
    model()->goBack();
    model()->askDeleteAll();
    ASSERT_TRUE(drawn());
    model()->cancelDeleteAll();

    // Filed, then empty with its record card.
    model()->palette()->setQuery(QStringLiteral("taxes"));
    model()->fileToTarget();
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(drawn());
    EXPECT_EQ(state(), "filed");
    h.scheduler.advance(Filing::filedSummaryDuration);
    ASSERT_TRUE(drawn());
    EXPECT_EQ(state(), "empty");
    EXPECT_TRUE(findItem(screen(), "statsCard")->isVisible());
    EXPECT_TRUE(findItem(screen(), "watchBanner")->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// Also under a name whose bytes are not UTF-8 (Latin-1 "lettre été"): the path the view hands
// back names the same file, so the picture and the size are found.
TEST_P(InboxQml, TheWaitingPdfShowsItsFirstPageDrawnInTheReadingProcess) {
    h.thumbnails = std::make_shared<ConfinedThumbnailMaker>();  // as the application draws them
    start();
    for (const std::string name : {"letter.pdf", "lettre \xE9t\xE9.pdf"}) {
        SCOPED_TRACE(name);
        const std::string letter = h.home.file("home/Downloads/" + name,
                                               pdfWithPages({{"Dear Mr Okafor,"}}));
        h.captureQueue().enqueue({letter}, false);
        ASSERT_TRUE(h.settle());
        ASSERT_EQ(h.captureQueue().currentFile(), letter);
        ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
        QQuickItem* thumbnail = findItem(screen(), "thumbnail");
        ASSERT_NE(thumbnail, nullptr);
        ASSERT_TRUE(waitUntil([&] { return thumbnail->property("hasImage").toBool(); },
                              std::chrono::seconds(20)));
        // A US Letter page, drawn whole, and shown within the front page.
        const QSizeF picture = thumbnail->property("pictureSize").toSizeF();
        ASSERT_GT(picture.height(), 0);
        EXPECT_NEAR(picture.width() / picture.height(), 612.0 / 792.0, 0.02);
        EXPECT_EQ(thumbnail->size(), QSizeF(274, 344));
        const QQuickItem* size = findItem(screen(), "sizeChip");
        ASSERT_NE(size, nullptr);
        EXPECT_TRUE(size->isVisible());
        EXPECT_EQ(size->property("text").toString(), model()->sizeText());
        EXPECT_NE(model()->sizeText(), "");
        h.captureQueue().leaveCurrent();
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// A browser that leaves an empty placeholder renames the finished download over it: the Inbox
// then shows the document's first page and its size, not the placeholder's.
TEST_P(InboxQml, ADownloadWrittenOverItsPlaceholderShowsItsPageAndSize) {
    h.thumbnails = std::make_shared<ConfinedThumbnailMaker>();
    start();
    const std::string paper = h.home.file("home/Downloads/paper.pdf", "");
    h.captureQueue().enqueue({paper}, false);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    QQuickItem* thumbnail = findItem(screen(), "thumbnail");
    const QQuickItem* size = findItem(screen(), "sizeChip");
    ASSERT_NE(thumbnail, nullptr);
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(size->property("text").toString(), "0 bytes");

    const std::string finished = h.home.file("home/Downloads/paper.pdf.part",
                                             pdfWithPages({{"Dear Mr Okafor,"}}));
    fs::rename(finished, paper);
    h.captureQueue().enqueue({paper}, false);  // as the watcher reports the rename
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.captureQueue().currentFile(), paper);
    ASSERT_TRUE(waitUntil([&] { return thumbnail->property("hasImage").toBool(); },
                          std::chrono::seconds(20)));
    EXPECT_EQ(size->property("text").toString(), model()->sizeText());
    EXPECT_NE(model()->sizeText(), "0 bytes");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// A download that lands by cp, or in pieces each written and closed by a writer of its own (dd),
// is caught as it begins. While cp still holds it, the Inbox says it is still downloading and
// draws no page; once the last writer has closed it, the Inbox shows its whole size and its first
// page, and the suggestions were read from its whole text.
TEST_P(InboxQml, ADownloadLandingByCpOrInPiecesShowsItsWholeSizeAndPageOnceClosed) {
    // First pages drawn in the reading process, each asked for noted with the size of its file.
    class NotingMaker final : public ThumbnailMaker {
    public:
        std::optional<QImage> make(const std::string& path, QSize pixels) const override {
            {
                const std::lock_guard lock(mutex_);
                asked_.emplace_back(path, fs::file_size(path));
            }
            return confined_.make(path, pixels);
        }
        std::vector<std::pair<std::string, std::uintmax_t>> asked() const {
            const std::lock_guard lock(mutex_);
            return asked_;
        }

    private:
        ConfinedThumbnailMaker confined_;
        mutable std::mutex mutex_;
        mutable std::vector<std::pair<std::string, std::uintmax_t>> asked_;
    };
    const auto maker = std::make_shared<NotingMaker>();
    h.thumbnails = maker;
    start(true);
    ASSERT_NE(showSection("inbox"), nullptr) << warnings.text().toStdString();
    const std::string pdf = pdfWithPages({{"Dear Mr Okafor,", "your tax return is enclosed."}});
    const QString wholeSize =
        QLocale().formattedDataSize(static_cast<qint64>(pdf.size()), 1, QLocale::DataSizeSIFormat);
    const auto current = [&](const std::string& path) {
        return h.captureQueue().currentFile() == path;
    };
    const auto item = [&](const char* name) { return findItem(screen(), name); };
    // The whole document shows, and was read for the suggestions.
    const auto showsWhole = [&](const std::string& path) {
        const auto& features = h.suggestions().lastFeatures();
        return current(path) && item("thumbnail") &&
               item("thumbnail")->property("hasImage").toBool() &&
               item("sizeChip")->property("text").toString() == wholeSize &&
               !item("writingChip")->isVisible() && features && features->path == path &&
               features->textSnippet.find("tax return") != std::string::npos;
    };

    const std::string copied = h.home.path("home/Downloads/copied.pdf");
    {
        WriterProcess cp(copied);
        cp.write(pdf.substr(0, pdf.size() / 2));
        ASSERT_TRUE(waitUntil([&] { return current(copied) && item("writingChip"); }));
        ASSERT_TRUE(h.settle());
        ASSERT_TRUE(drawn());
        EXPECT_TRUE(item("writingChip")->isVisible());
        EXPECT_EQ(item("writingChip")->property("text").toString(), "Still downloading…");
        EXPECT_FALSE(item("thumbnail")->property("hasImage").toBool());
        EXPECT_FALSE(h.suggestions().lastFeatures());
        cp.write(pdf.substr(pdf.size() / 2));
    }
    EXPECT_TRUE(waitUntil([&] { return showsWhole(copied); }, std::chrono::seconds(30)));
    // No picture was even asked for while cp still held it.
    for (const auto& [path, size] : maker->asked()) EXPECT_EQ(size, pdf.size()) << path;
    h.captureQueue().leaveCurrent();

    const std::string source = h.home.file("elsewhere/pieces.pdf", pdf);
    const std::string pieces = h.home.path("home/Downloads/pieces.pdf");
    const std::size_t piece = pdf.size() / 4 + 1;
    for (std::size_t index = 0; index < 4; ++index) {
        ChildProcess::Request dd;
        dd.program = "dd";
        dd.arguments = {"if=" + source,
                        "of=" + pieces,
                        "bs=" + std::to_string(piece),
                        "skip=" + std::to_string(index),
                        "seek=" + std::to_string(index),
                        "count=1",
                        "conv=notrunc",
                        "status=none"};
        const ChildProcess::Result written = ChildProcess::run(dd);
        ASSERT_TRUE(written.succeeded());
        spin(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(waitUntil([&] { return showsWhole(pieces); }, std::chrono::seconds(30)));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

// The picture covers the page: its centred part with the page's proportions is shown.
TEST(DocumentThumbnail, ShowsTheCentredPartOfThePictureWithThePagesProportions) {
    const struct {
        QSizeF picture;
        QSizeF area;
        QRectF shown;
    } cases[] = {
        {{548, 776}, {274, 344}, {{0, 44}, QSizeF(548, 688)}},        // A4: top and bottom left out
        {{800, 400}, {200, 200}, {{200, 0}, QSizeF(400, 400)}},       // wide: the sides left out
        {{274, 344}, {274, 344}, {{0, 0}, QSizeF(274, 344)}},         // the page's own proportions
        {{612, 792}, {137, 172}, {{0, 11.82}, QSizeF(612, 768.35)}},  // Letter, another page
        {{0, 0}, {274, 344}, {}},
        {{548, 776}, {0, 0}, {}},
    };
    for (const auto& c : cases) {
        const QRectF shown = DocumentThumbnail::shownPart(c.picture, c.area);
        EXPECT_NEAR(shown.x(), c.shown.x(), 0.01);
        EXPECT_NEAR(shown.y(), c.shown.y(), 0.01);
        EXPECT_NEAR(shown.width(), c.shown.width(), 0.01);
        EXPECT_NEAR(shown.height(), c.shown.height(), 0.01);
    }
}

INSTANTIATE_TEST_SUITE_P(Appearances, InboxQml, ::testing::Values("dusk", "light", "dark"));

}  // namespace
}  // namespace qv::TestSupport

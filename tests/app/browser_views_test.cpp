// The folder browser and the new-folder pane drawn offscreen over a real controller, in each
// appearance: no warning from Qt or QML, every text plain, the Files button shown only under the
// pointer, and the current document filed through "File here" on a searched folder and into a
// new nested folder, landing there on disk.

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

#include "FilingHome.h"
#include "QmlTestSupport.h"
#include "QtMessages.h"
#include "shell/Application.h"

namespace qv::TestSupport {
namespace {

// Fixture for tests that drive the real window with mouse and keys. GetParam is the appearance
// name, so each test body runs once per value listed at the end. A test puts files in place first,
// then calls show, which fills window; the other helpers need that window.
class BrowserViews : public FilingHome, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        // Recording starts before the controller does, so a warning during start-up fails the test
        // as well.
        messages = std::make_unique<QtMessages>();
        startWith({"Taxes/2025", "Health", "Work/Invoices"});
    }
    void TearDown() override {
        // Cleared before the check, so that anything this step reports is still counted. The
        // engine and its window are members and go only after this function, when recording has
        // ended.
        engine.clearComponentCache();
        EXPECT_TRUE(messages->isEmpty()) << messages->text().toStdString();
        messages.reset();
    }
    // The preview window on `pane`, drawn.
    void show(const char* pane, const std::string& startIn = {}) {
        registerAppModule(engine);
        // Initial properties reach the root object while it is being created, so they have to be
        // set before load. The services go in as a bare pointer; h comes from the base class and
        // so outlives the engine declared here.
        engine.setInitialProperties({{QStringLiteral("appearance"), QString::fromLatin1(GetParam())},
                                     {QStringLiteral("pane"), QString::fromLatin1(pane)},
                                     {QStringLiteral("startIn"), QString::fromStdString(startIn)},
                                     {QStringLiteral("services"),
                                      QVariant::fromValue(&h.services())}});
        engine.load(QUrl::fromLocalFile(QStringLiteral(QV_PANES_PREVIEW_QML)));
        // A QML file that fails to load leaves no root object, and the recorded messages then say
        // why. A failed ASSERT in here ends only show, not the test that called it.
        ASSERT_FALSE(engine.rootObjects().isEmpty()) << messages->text().toStdString();
        window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(rendered(window));
    }
    // For items that must already exist: a miss is recorded as a failure at once, and null is
    // returned. While polling for something still to appear, use findItem, as the tests do for
    // nameField, since a miss there costs nothing.
    QQuickItem* item(const char* name) {
        QQuickItem* found = findItem(window, name);
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The drawn row of the browser's list titled `title`; null while there is none.
    QQuickItem* row(const QString& title) {
        // Finds the row by its title text and climbs three parents to the row itself, so the depth
        // of rowTitle inside the row matters here. With equal titles the first one found wins.
        for (QQuickItem* candidate : findItems(window->contentItem(), QStringLiteral("rowTitle"))) {
            if (candidate->property("text").toString() == title)
                return candidate->parentItem()->parentItem()->parentItem();
        }
        return nullptr;
    }
    // Scene coordinates are what the mouse events take. A 40 by 20 item placed at (100, 60) in the
    // scene gives (120, 70).
    static QPoint centre(QQuickItem* item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    }
    void click(QQuickItem* button) {
        ASSERT_NE(button, nullptr);
        // The click goes to a position in the window, not to the item, so whatever lies on top
        // there receives it. That is why callers wait for rendered(window) after the layout has
        // changed.
        QTest::mouseClick(window, Qt::LeftButton, {}, centre(button));
    }
    void type(const char* field, const QString& text) {
        QQuickItem* input = item(field);
        ASSERT_NE(input, nullptr);
        // Key events go to the item with focus. Selecting everything first makes the first letter
        // replace the old text; with an empty text nothing is typed and the old content stays.
        input->forceActiveFocus();
        QMetaObject::invokeMethod(input, "selectAll");
        // Letters outside Latin-1 turn into a zero character here, so pass plain ASCII text.
        for (const QChar letter : text) QTest::keyClick(window, letter.toLatin1());
    }
    void expectPlainTexts() {
        QList<QQuickItem*> items = window->contentItem()->childItems();
        // Walks the whole item tree breadth first by appending to the list it is reading. The
        // index is needed because appending would invalidate iterators.
        for (int i = 0; i < items.size(); ++i) items.append(items[i]->childItems());
        int texts = 0;
        for (QQuickItem* candidate : items) {
            // Compares the exact class name, so an item of a derived type is passed over.
            if (QByteArray(candidate->metaObject()->className()) != "QQuickText") continue;
            ++texts;
            EXPECT_EQ(candidate->property("textFormat").toInt(), Qt::PlainText)
                << candidate->property("text").toString().toStdString();
        }
        // Guards against a pass over a window that drew next to nothing: at least six texts must
        // have been checked.
        EXPECT_GT(texts, 5);
    }

    std::unique_ptr<QtMessages> messages;
    QQmlApplicationEngine engine;
    // Owned by the engine as its root object; null until show has run.
    QQuickWindow* window = nullptr;
};

TEST_P(BrowserViews, FileHereOnASearchedFolderFilesTheDocumentThere) {
    const std::string bill = arrive("dentist bill.pdf");
    show("browsing");
    expectPlainTexts();
    type("browserSearchField", QStringLiteral("heal"));
    // The count line and the row are waited for separately, since the line may change before the
    // list has made its row.
    ASSERT_TRUE(waitUntil([&] {
        return item("countLine")->property("text").toString() ==
               QStringLiteral("1 folder matches \u201Cheal\u201D");
    }));
    QQuickItem* health = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (health = row(QStringLiteral("Health"))) != nullptr; }));
    ASSERT_TRUE(rendered(window));
    QQuickItem* finder = findItem(health, QStringLiteral("showInFilesButton"));
    ASSERT_NE(finder, nullptr);
    EXPECT_FALSE(finder->isEnabled());
    // Only the pointer moves, without a click: hovering over the row is what enables the button.
    QTest::mouseMove(window, centre(health));
    ASSERT_TRUE(waitUntil([&] { return finder->isEnabled(); }));
    expectPlainTexts();

    click(findItem(health, QStringLiteral("fileHereButton")));
    ASSERT_TRUE(h.settle());
    // Both checks together prove a move: the file is in Health and no longer where it arrived.
    EXPECT_TRUE(exists(inDocuments("Health/dentist bill.pdf")));
    EXPECT_FALSE(exists(bill));
}

TEST_P(BrowserViews, ANewNestedFolderTakesTheDocument) {
    const std::string bill = arrive("tax return.pdf");
    show("browsing", documents);
    click(item("newFolderButton"));
    ASSERT_TRUE(waitUntil([&] { return findItem(window, "nameField") != nullptr; }));
    ASSERT_TRUE(rendered(window));
    expectPlainTexts();
    // The slash separates levels and the spaces around it are dropped, so this becomes Tax/2024 on
    // disk. Tax does not exist yet, which makes both levels new.
    type("nameField", QStringLiteral("Tax / 2024"));
    EXPECT_EQ(item("pathPreview")->property("text").toString().toStdString(),
              h.index().roots().front().displayName + " / Tax / 2024");
    click(item("createButton"));
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Tax/2024/tax return.pdf")));
    EXPECT_FALSE(exists(bill));
}

// The fault this guards against: the list kept its place, so the "This folder" row and the
// "Inside …" caption of a folder opened from further down the list stood above the view.
TEST_P(BrowserViews, AnOpenedFolderShowsItsOwnRowAndCaptionAtTheTop) {
    // The padding keeps Folder 30 last even in plain text order, where "Folder 9" would come after
    // it. Folder 30 gets thirty folders of its own, so its list is long enough to be scrolled too.
    for (int i = 1; i <= 30; ++i) {
        const std::string name = (i < 10 ? "Folder 0" : "Folder ") + std::to_string(i);
        home.folder("home/Documents/Many/" + name);
        home.folder("home/Documents/Many/Folder 30/Inner " + std::to_string(i));
    }
    // These folders were made after SetUp had started the controller, so the index has to read the
    // disk again before the browser opens.
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    arrive("bill.pdf");
    show("browsing", inDocuments("Many"));
    QQuickItem* list = item("browserList");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(waitUntil([&] { return item("thisFolderRow")->isVisible(); }));
    // Scrolls down so that the row of Folder 30 is made and the list is far from its top when that
    // folder is opened.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QQuickItem* last = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (last = row(QStringLiteral("Folder 30"))) != nullptr; }));
    ASSERT_TRUE(rendered(window));
    click(findItem(last, QStringLiteral("openButton")));
    ASSERT_TRUE(waitUntil([&] {
        return item("thisFolderRow")->property("title").toString() == QStringLiteral("Folder 30");
    }));
    // The title can change before the list is laid out again. Waiting for one more frame makes the
    // positions below those of the new content.
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    window->update();
    ASSERT_TRUE(waitUntil([&] { return frames.count() >= 1; }));
    for (const char* shown : {"thisFolderRow", "insideCaption"}) {
        QQuickItem* top = item(shown);
        ASSERT_TRUE(top->isVisible()) << shown;
        // Measured in the list's own coordinates: the top edge must be at 0 or lower down, the
        // bottom edge within the list's height. An item scrolled 50 above the view would give -50
        // and fail.
        EXPECT_GE(top->mapToItem(list, QPointF(0, 0)).y(), 0) << shown;
        EXPECT_LE(top->mapToItem(list, QPointF(0, top->height())).y(), list->height()) << shown;
    }
}

// The breadcrumb's steps change in place when another folder as deep is opened: each step shows
// the name of the folder it now stands for, and opens that folder.
TEST_P(BrowserViews, TheBreadcrumbFollowsTheOpenFolder) {
    arrive("bill.pdf");
    show("browsing", inDocuments("Taxes"));
    // Reads the visible steps anew on each call and sorts them by their place on screen, as the
    // order in the item tree need not be the order from left to right.
    const auto crumbTitles = [&] {
        std::vector<QQuickItem*> steps;
        for (QQuickItem* step : findItems(window->contentItem(), QStringLiteral("crumb")))
            if (step->isVisible()) steps.push_back(step);
        std::sort(steps.begin(), steps.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({}).x() < b->mapToScene({}).x();
        });
        QStringList titles;
        for (QQuickItem* step : steps) titles.append(step->property("title").toString());
        return titles;
    };
    const QString place = QStringLiteral("Documents");
    ASSERT_TRUE(waitUntil([&] { return crumbTitles() == QStringList{place, "Taxes"}; }))
        << crumbTitles().join(" > ").toStdString();

    // Health lies beside Taxes, not in it, so the search reaches beyond the open folder. Both
    // paths have two steps, which is the case where steps are reused.
    type("browserSearchField", QStringLiteral("heal"));
    QQuickItem* health = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (health = row(QStringLiteral("Health"))) != nullptr; }));
    ASSERT_TRUE(rendered(window));
    click(findItem(health, QStringLiteral("openButton")));
    click(item("clearButton"));
    ASSERT_TRUE(waitUntil([&] { return crumbTitles() == QStringList{place, "Health"}; }))
        << crumbTitles().join(" > ").toStdString();
    ASSERT_TRUE(rendered(window));

    QQuickItem* first = nullptr;
    for (QQuickItem* step : findItems(window->contentItem(), QStringLiteral("crumb")))
        if (step->property("title").toString() == place) first = step;
    click(first);
    ASSERT_TRUE(waitUntil([&] { return crumbTitles() == QStringList{place}; }))
        << crumbTitles().join(" > ").toStdString();
    EXPECT_EQ(item("thisFolderRow")->property("title").toString(), place);
}

// The new-folder pane's name chips, and the parent picker's menu items and search matches, hand
// their choice to the models.
TEST_P(BrowserViews, ANameChipNamesTheFolderAndAParentFromTheMenuOrSearchIsChosen) {
    arrive("Invoice 2025-031.pdf");
    // The chips come from what was read of the document: read before they are looked up, so a
    // late reading does not make them anew under the test.
    ASSERT_TRUE(h.settle());
    show("naming", documents);
    const QList<QQuickItem*> chips = findItems(window->contentItem(), QStringLiteral("nameChip"));
    // Two are needed: the last chip is clicked, and the first must stay unselected.
    ASSERT_GE(chips.size(), 2);
    QQuickItem* chip = chips.back();
    EXPECT_FALSE(chip->property("selected").toBool());
    click(chip);
    ASSERT_TRUE(waitUntil([&] { return chip->property("selected").toBool(); }));
    EXPECT_EQ(item("nameField")->property("text"), chip->property("modelData"));
    EXPECT_FALSE(chips.front()->property("selected").toBool());

    QQuickItem* label = item("parentLabel");
    ASSERT_NE(label, nullptr);
    click(item("parentMenuButton"));
    // The menu is looked up as a plain QObject because a Qt Quick popup is not an item in the
    // window's tree.
    auto* menu = window->findChild<QObject*>(QStringLiteral("parentMenu"));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(waitUntil([&] { return menu->property("opened").toBool(); }));
    // The menu offers the document's suggested folders, which are ranked on the work queue: they
    // join the menu once the ranking is in.
    QQuickItem* invoices = nullptr;
    QStringList titles;
    const auto readMenu = [&] {
        // Each poll starts afresh, so no entry from an earlier state of the menu is kept. The
        // titles live outside the lambda for the failure message and the check on the first entry.
        invoices = nullptr;
        titles.clear();
        for (int i = 0; i < menu->property("count").toInt(); ++i) {
            QQuickItem* entry = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry),
                                      Q_ARG(int, i));
            // An entry without a title property gives an empty string, which keeps the list in
            // step with the menu's positions.
            const QString title = entry ? entry->property("title").toString() : QString();
            titles.append(title);
            if (title == QStringLiteral("Work / Invoices")) invoices = entry;
        }
        return invoices != nullptr;
    };
    ASSERT_TRUE(waitUntil(readMenu)) << titles.join(", ").toStdString();
    EXPECT_EQ(titles.front().toStdString(), "Documents, top level");
    ASSERT_TRUE(rendered(window));
    click(invoices);
    ASSERT_TRUE(waitUntil([&] {
        return label->property("text").toString() == QStringLiteral("Work / Invoices");
    })) << label->property("text").toString().toStdString();

    type("parentSearchField", QStringLiteral("heal"));
    QQuickItem* match = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (match = findItem(window, "parentMatch")) != nullptr; }));
    // Copied before the click, so the later comparison does not touch a match that may be gone
    // once it has been chosen.
    const QString found = match->property("displayPath").toString();
    EXPECT_TRUE(found.endsWith(QStringLiteral("Health"))) << found.toStdString();
    ASSERT_TRUE(rendered(window));
    click(match);
    ASSERT_TRUE(waitUntil([&] { return label->property("text").toString() == found; }))
        << label->property("text").toString().toStdString();
    expectPlainTexts();
}

// Five tests in three appearances make fifteen runs, each with its own home, engine and window.
INSTANTIATE_TEST_SUITE_P(Appearances, BrowserViews, ::testing::Values("dusk", "light", "dark"));

}  // namespace
}  // namespace qv::TestSupport

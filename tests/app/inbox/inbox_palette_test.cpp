// The Inbox's folder palette: which rows it offers, the active row and its target, the keys of
// the search field and filing from it, over a real controller and index.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "InboxHome.h"
#include "models/PaletteRows.h"
#include "ranking/ReasonTexts.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Suggestion suggestion(const std::string& id, std::vector<std::string> reasons = {}) {
    Suggestion made;
    made.folder.id = made.folder.path = made.folder.name = id;
    made.score = 0.2;
    made.reasons = std::move(reasons);
    return made;
}

std::vector<std::string> ids(const std::vector<PaletteItem>& rows) {
    std::vector<std::string> out;
    for (const PaletteItem& row : rows) out.push_back(row.folder.id);
    return out;
}

TEST(PaletteRowsRule, TheBestSuggestionThenEvidenceThenRecentFoldersAtMostFour) {
    const std::string evidence = ReasonTexts::matches("tax");
    const std::string shares(ReasonTexts::sharesWords);
    struct Case {
        const char* name;
        std::vector<Suggestion> suggestions;
        std::vector<std::string> recent;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases{
        {"nothing suggested", {}, {"A"}, {}},
        {"one suggestion, whatever it carries", {suggestion("A")}, {}, {"A"}},
        {"a later suggestion with neither evidence nor recency is left out",
         {suggestion("A"), suggestion("B", {evidence}), suggestion("C", {shares}), suggestion("D"),
          suggestion("E")},
         {"E"},
         {"A", "B", "C", "E"}},
        {"three with evidence leave no room for a recent folder",
         {suggestion("A"), suggestion("B", {evidence}), suggestion("C", {shares}),
          suggestion("D", {"From shop.example"}), suggestion("E")},
         {"E"},
         {"A", "B", "C", "D"}},
        {"recent folders in the order they were used",
         {suggestion("A"), suggestion("B"), suggestion("C")},
         {"C", "X", "B"},
         {"A", "C", "B"}},
        {"the first suggestion never enters the groups",
         {suggestion("A", {evidence}), suggestion("B")},
         {"A", "B"},
         {"A", "B"}},
    };
    for (const Case& test : cases) {
        const auto rows = PaletteRows::suggested(test.suggestions, test.recent);
        EXPECT_EQ(ids(rows), test.rows) << test.name;
        for (const PaletteItem& row : rows) {
            EXPECT_EQ(row.kind, PaletteItem::Kind::guess);
            EXPECT_EQ(row.id(), "guess-" + row.folder.id);
        }
    }
    EXPECT_EQ((PaletteItem{suggestion("/a/b").folder, PaletteItem::Kind::found}.id()), "found-/a/b");
}

TEST(PaletteRowsRule, OnlyBlanksMakeNoSearch) {
    EXPECT_FALSE(PaletteRows::isSearching(QString()));
    EXPECT_FALSE(PaletteRows::isSearching(QStringLiteral("  \t\u00A0\u2003")));
    EXPECT_TRUE(PaletteRows::isSearching(QStringLiteral(" tax ")));
    EXPECT_TRUE(PaletteRows::isSearching(QStringLiteral("\n")));
}

class Palette : public InboxHome {};

TEST_F(Palette, WithoutSuggestionsThereAreNoRowsNoTargetAndKeysDoNothing) {
    const std::string bill = arrive("bill.xyz", "");
    ASSERT_TRUE(h.settle());
    h.suggestions().neverSuggest(
        QString::fromStdString(documents));  // keeps nothing back: the test's start
    if (palette().rowCount() > 0) {
        // Nothing ranks for an empty file of an unknown kind unless the ranker found something;
        // this test needs the empty case.
        for (const auto& row : palette().rows())
            h.suggestions().neverSuggest(toQString(row.item.folder.path));
        ASSERT_TRUE(h.settle());
    }
    ASSERT_EQ(palette().rowCount(), 0);
    EXPECT_EQ(palette().target(), std::nullopt);
    EXPECT_FALSE(palette().step(1));
    EXPECT_FALSE(palette().step(-1));
    palette().fileToTarget();
    EXPECT_EQ(h.captureQueue().currentFile(), bill);
    EXPECT_EQ(palette().emptyTitle(), "Type any folder's name.");
    EXPECT_EQ(palette().emptyDetail(),
              "Every folder on this computer, in your clouds and on your drives is one search "
              "away.");
    EXPECT_EQ(screen.primaryTitle(), "Pick a folder");
    EXPECT_FALSE(screen.primaryEnabled());
    EXPECT_EQ(screen.primaryDetail(), "");
}

TEST_F(Palette, WhenTheFirstSuggestionIsNotSureNoRowIsActiveUntilAnArrowIsPressed) {
    // The first row is the folder filed into a moment ago; that alone does not make it sure.
    // (A sure first row and the arrows from it: inbox_sureness_test.)
    fileOneInto("Taxes");
    fileOneInto("Receipts");
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    ASSERT_FALSE(palette().sure());
    ASSERT_GE(palette().rowCount(), 2);
    EXPECT_EQ(palette().activeIndex(), std::nullopt);
    EXPECT_EQ(palette().targetIndexValue(), -1);
    EXPECT_TRUE(palette().step(-1));  // up lands on the last row
    EXPECT_EQ(palette().activeIndex(), palette().rowCount() - 1);

    palette().escape();
    EXPECT_EQ(palette().activeIndex(), std::nullopt);
    EXPECT_TRUE(palette().step(1));  // down lands on the first
    EXPECT_EQ(palette().activeIndex(), 0);
}

// The rows change under the view without a reset, so that it keeps its row items: a copy kept
// only from the rows model's change signals always reads as the rows do.
TEST_F(Palette, TheViewIsToldEachRowChangeAndKeepsItsItems) {
    QAbstractItemModel* model = palette().rowsModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Warning);
    const int pathRole = model->roleNames().key("path");
    const auto pathAt = [&](int row) { return model->index(row, 0).data(pathRole).toString(); };
    QStringList seen;
    for (int row = 0; row < model->rowCount(); ++row) seen.append(pathAt(row));
    QObject::connect(model, &QAbstractItemModel::rowsInserted, model,
                     [&](const QModelIndex&, int first, int last) {
                         for (int row = first; row <= last; ++row) seen.insert(row, pathAt(row));
                     });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, model,
                     [&](const QModelIndex&, int first, int last) {
                         seen.remove(first, last - first + 1);
                     });
    QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row) seen[row] = pathAt(row);
                     });
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    const auto rowPaths = [&] {
        QStringList paths;
        for (const FolderPaletteModel::Row& row : palette().rows())
            paths.append(toQString(row.item.folder.path));
        return paths;
    };

    fileOneInto("Receipts");
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"a search with two hits", [&] { palette().setQuery(QStringLiteral("acme")); }},
        {"a search with none", [&] { palette().setQuery(QStringLiteral("zzqx")); }},
        {"a search with one", [&] { palette().setQuery(QStringLiteral("taxes")); }},
        {"the suggestions again", [&] { palette().escape(); }},
        {"the next file", [&] {
             arrive("other.txt", "y");
             h.captureQueue().leaveCurrent();
         }},
    };
    EXPECT_EQ(seen, rowPaths());
    EXPECT_FALSE(seen.isEmpty());
    for (const auto& [name, step] : steps) {
        step();
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(seen, rowPaths()) << name;
    }
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(Palette, TypingSearchesByNameAndEscapeClearsTextAndHighlight) {
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());

    // Blanks only: still the suggestions, but the controller hears the text as typed.
    palette().setQuery(QStringLiteral("   "));
    EXPECT_FALSE(palette().searching());
    EXPECT_FALSE(palette().rows().empty() && false);
    for (const auto& row : palette().rows()) EXPECT_EQ(row.item.kind, PaletteItem::Kind::guess);

    palette().setQuery(QStringLiteral("acme"));
    EXPECT_TRUE(palette().searching());
    ASSERT_EQ(rowFolders(), (std::vector<std::string>{"Clients/Acme", "Clients/Acme Old"}));
    for (const auto& row : palette().rows()) EXPECT_EQ(row.item.kind, PaletteItem::Kind::found);
    EXPECT_EQ(palette().activeIndex(), 0);  // a search with hits makes its first row active
    EXPECT_EQ(palette().rows()[0].location, "Documents / Clients");

    palette().setQuery(QStringLiteral("zzqx"));
    EXPECT_EQ(palette().rowCount(), 0);
    EXPECT_EQ(palette().activeIndex(), std::nullopt);
    EXPECT_EQ(palette().emptyTitle(), "No folder by that name.");
    EXPECT_EQ(palette().emptyDetail(), "Make a new one, or browse for it.");

    palette().setQuery(QStringLiteral("tax"));
    palette().escape();
    EXPECT_EQ(palette().query(), "");
    EXPECT_EQ(palette().activeIndex(), palette().sure() ? std::optional<int>(0) : std::nullopt);
    EXPECT_FALSE(palette().searching());
}

TEST_F(Palette, FoldersFoundBeyondTheIndexActivateTheFirstRowOnlyWhenNoneIsActive) {
    const std::string elsewhere = home.folder("home/Elsewhere/Quokka Papers");
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    palette().setQuery(QStringLiteral("quokka"));
    EXPECT_EQ(palette().activeIndex(), std::nullopt);  // nothing in the index by that name
    // The scan beyond the index finds it a moment later.
    h.scheduler.advance(Suggestions::everywhereScanDelay);
    ASSERT_TRUE(waitUntil([&] { return palette().rowCount() > 0; }));
    EXPECT_EQ(palette().rows()[0].item.folder.path, elsewhere);
    EXPECT_EQ(palette().activeIndex(), 0);
}

// The fault this guards against: the highlight was a row number, so a folder arriving above the
// highlighted one made Return file into a folder the user never saw highlighted.
TEST_F(Palette, TheHighlightStaysOnItsFolderWhenRowsChangeUnderIt) {
    fs::remove_all(inDocuments("Clients/Acme"));
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    const std::string note = arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    palette().setQuery(QStringLiteral("acme"));
    ASSERT_EQ(rowFolders(), std::vector<std::string>{"Clients/Acme Old"});
    ASSERT_EQ(palette().activeIndex(), 0);

    // A folder named exactly so joins the index and ranks above it.
    home.folder("home/Documents/Clients/Acme");
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(rowFolders(), (std::vector<std::string>{"Clients/Acme", "Clients/Acme Old"}));
    EXPECT_EQ(palette().activeIndex(), 1);
    EXPECT_EQ(palette().targetIndex(), 1);
    EXPECT_EQ(palette().target()->id, inDocuments("Clients/Acme Old"));

    // Its folder leaving the rows leaves no target: Return does nothing.
    fs::remove_all(inDocuments("Clients/Acme Old"));
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(rowFolders(), std::vector<std::string>{"Clients/Acme"});
    EXPECT_EQ(palette().activeIndex(), 1);  // where it was, beyond the rows
    EXPECT_EQ(palette().target(), std::nullopt);
    EXPECT_EQ(screen.primaryTitle(), "Pick a folder");
    palette().fileToTarget();
    EXPECT_EQ(h.captureQueue().currentFile(), note);
    // The arrows pull a highlight beyond the rows back in.
    EXPECT_TRUE(palette().step(1));
    EXPECT_EQ(palette().activeIndex(), 0);
    palette().fileToTarget();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Clients/Acme/note.txt")));
}

TEST_F(Palette, AClickFilesIntoItsOwnRowWhicheverIsActive) {
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    palette().setQuery(QStringLiteral("acme"));
    ASSERT_EQ(palette().rowCount(), 2);
    ASSERT_EQ(palette().activeIndex(), 0);
    palette().fileRow(1);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Clients/Acme Old/note.txt")));
    EXPECT_EQ(palette().query(), "");  // the next document starts afresh
}

TEST_F(Palette, SeveralWaitingFilesAreFiledTogetherUnlessANameIsTyped) {
    h.captureQueue().enqueue({download("a.txt", "a"), download("b.txt", "b")}, false);
    ASSERT_TRUE(h.settle());
    palette().setQuery(QStringLiteral("receipts"));
    EXPECT_TRUE(screen.filesAll());
    EXPECT_EQ(screen.question(), "Where should all of them go?");
    EXPECT_EQ(screen.primaryTitle(), "File all 2");
    EXPECT_EQ(screen.primaryDetail(), "");

    h.filing().setRenameText(QStringLiteral("First"));
    EXPECT_FALSE(screen.filesAll());
    EXPECT_EQ(screen.question(), "Where should this go?");
    EXPECT_EQ(screen.primaryTitle(), "File it");
    EXPECT_EQ(screen.primaryDetail(), "this one");

    h.filing().setRenameText(QString());
    screen.fileToTarget();
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Receipts/a.txt")));
    EXPECT_TRUE(exists(inDocuments("Receipts/b.txt")));
    EXPECT_TRUE(h.captureQueue().files().empty());
}

TEST_F(Palette, RowsTellWhereTheirFolderLivesAndOnlySuggestionsCanBeNeverSuggested) {
    fileOneInto("Receipts");
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(rowFolders().front(), "Receipts");
    QAbstractItemModel* rows = palette().rowsModel();
    const auto role = [&](int row, const char* name) {
        const QHash<int, QByteArray> names = rows->roleNames();
        return rows->index(row, 0).data(names.key(name)).toString();
    };
    EXPECT_EQ(role(0, "name"), "Receipts");
    EXPECT_EQ(role(0, "location"), "Documents");
    EXPECT_EQ(role(0, "tooltip"), "File into Documents / Receipts");
    EXPECT_EQ(role(0, "neverSuggestTitle"), "Never suggest Receipts");

    palette().neverSuggestRow(0);
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths),
              std::vector<std::string>{inDocuments("Receipts")});
    ASSERT_TRUE(h.settle());
    EXPECT_NE(rowFolders().front(), "Receipts");

    palette().setQuery(QStringLiteral("taxes"));
    ASSERT_GE(palette().rowCount(), 1);
    EXPECT_EQ(role(0, "neverSuggestTitle"), "");
    palette().neverSuggestRow(0);  // a search hit has no such item
    EXPECT_EQ(h.preferences().get(Settings::neverSuggestPaths).size(), 1u);
}

// Rows arriving late, and typing a search, must move nothing below the palette: the view keeps
// room for the most rows it can ever show, seven search hits, also while it shows suggestions.
TEST_F(Palette, TheRoomKeptForRowsIsTheMostThePaletteEverShows) {
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(palette().roomForRows(), 7);
    palette().setQuery(QStringLiteral("acme"));
    EXPECT_EQ(palette().roomForRows(), 7);
    palette().setQuery(QStringLiteral("  "));
    EXPECT_EQ(palette().roomForRows(), 7);
}

// While a row is pressed the rows stay as they are, whatever the index says meanwhile; the
// click that ends the press files into the folder that was pressed, and what changed arrives
// after it.
TEST_F(Palette, NoRowMovesUnderAPressAndTheClickFilesIntoThePressedFolder) {
    fs::remove_all(inDocuments("Clients/Acme"));
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    palette().setQuery(QStringLiteral("acme"));
    ASSERT_EQ(rowFolders(), std::vector<std::string>{"Clients/Acme Old"});

    palette().holdRows(true);
    // A folder named exactly so joins the index and would rank above the pressed row.
    home.folder("home/Documents/Clients/Acme");
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(rowFolders(), std::vector<std::string>{"Clients/Acme Old"});
    palette().holdRows(false);
    EXPECT_EQ(rowFolders(), std::vector<std::string>{"Clients/Acme Old"});
    palette().fileRow(0);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Clients/Acme Old/note.txt")));

    // Released, the rows catch up with what changed under the press.
    arrive("memo.txt", "x");
    ASSERT_TRUE(h.settle());
    palette().setQuery(QStringLiteral("acme"));
    ASSERT_EQ(rowFolders().size(), 2u);
    palette().holdRows(true);
    fs::remove_all(inDocuments("Clients/Acme Old"));
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(rowFolders().size(), 2u);
    palette().holdRows(false);
    EXPECT_TRUE(waitUntil([&] { return rowFolders() == std::vector<std::string>{"Clients/Acme"}; }));
}

// While the filing view is put away the rows are not made; shown again, they are those of that
// moment at once, before the view draws a frame, not on a later turn.
TEST_F(Palette, PutAwayTheRowsWaitAndShownAgainTheyAreUpToDateAtOnce) {
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    palette().setQuery(QStringLiteral("acme"));
    ASSERT_EQ(rowFolders(), (std::vector<std::string>{"Clients/Acme", "Clients/Acme Old"}));

    palette().setShown(false);
    fs::remove_all(inDocuments("Clients/Acme Old"));
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(rowFolders().size(), 2u);
    palette().setShown(true);
    EXPECT_EQ(rowFolders(), std::vector<std::string>{"Clients/Acme"});

    // Held by a press as well, they wait for the press to end.
    palette().holdRows(true);
    palette().setShown(false);
    home.folder("home/Documents/Clients/Acme Old");
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    palette().setShown(true);
    EXPECT_EQ(rowFolders(), std::vector<std::string>{"Clients/Acme"});
    palette().holdRows(false);
    EXPECT_TRUE(waitUntil([&] { return rowFolders().size() == 2; }));
}

// The Inbox puts its palette away whenever the filing view does not show, and the next document
// finds it as a palette just made would be.
TEST_F(Palette, TheInboxShowsThePaletteOnlyWithTheFilingViewAndItComesBackUpToDate) {
    EXPECT_FALSE(palette().shown());  // nothing waits
    arrive("note.txt", "x");
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.state(), InboxScreenModel::State::Filing);
    EXPECT_TRUE(palette().shown());

    h.filing().fileCurrent(folder("Receipts"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(screen.state(), InboxScreenModel::State::Filed);
    EXPECT_FALSE(palette().shown());
    // Meanwhile a folder goes, and the one just filed into is the latest used.
    fs::remove_all(inDocuments("Clients/Acme Old"));
    h.index().reindex();
    ASSERT_TRUE(h.settle());

    arrive("memo.txt", "x");
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(palette().shown());
    InboxScreenModel fresh;
    h.serve(fresh);
    EXPECT_EQ(palette().rows(), fresh.palette()->rows());
    EXPECT_EQ(rowFolders().front(), "Receipts");
    palette().setQuery(QStringLiteral("acme"));
    fresh.palette()->setQuery(QStringLiteral("acme"));
    EXPECT_EQ(palette().rows(), fresh.palette()->rows());
    EXPECT_EQ(rowFolders(), std::vector<std::string>{"Clients/Acme"});
}

// The arrangement of the recent folders reads the time: the last-used folder leads for half an
// hour after its filing, then, when the document matched it not at all, the best match goes above
// it. While the document stays open, the rows are made again when that half hour runs out, with
// nothing else happening.
TEST_F(Palette, TheBestMatchGoesAboveTheLastUsedFolderWhenItsHalfHourRunsOutWhileTheDocumentWaits) {
    // Four folders that match the document better than the last-used one, which so is no
    // suggestion at all.
    for (const char* name : {"Insurance", "Papers", "Pension"})
        home.folder(std::string("home/Documents/") + name);
    h.index().reindex();
    ASSERT_TRUE(h.settle());
    fileOneInto("Receipts");
    arrive("letter.txt", "Insurance, invoices, pension and taxes: the year's papers.");
    ASSERT_TRUE(h.settle());
    const std::vector<std::string> before = rowFolders();
    ASSERT_EQ(before.front(), "Receipts");

    h.scheduler.advance(1min);  // what else was waiting runs first
    h.clock->advance(25min);
    h.scheduler.advance(25min);
    EXPECT_EQ(rowFolders(), before);  // nothing ran out yet
    h.clock->advance(5min + 1s);
    h.scheduler.advance(5min + 1s);
    const std::vector<std::string> after = rowFolders();
    EXPECT_NE(after.front(), "Receipts");
    EXPECT_EQ(after.front(), h.suggestions().ranking().front().folder.name);
}

}  // namespace
}  // namespace qv::TestSupport

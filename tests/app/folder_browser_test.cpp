// The folder browser's model over a real controller (temporary home, real folders): the top
// level, the folders inside, the breadcrumb, the search with its count, the start position, the
// rows' texts, and "File here"; and the rows' list, which changes in place.

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <chrono>
#include <string>
#include <vector>

#include "FilingHome.h"
#include "models/FolderBrowserModel.h"
#include "models/FolderRowsModel.h"

namespace qv::TestSupport {
namespace {

using namespace std::chrono_literals;

// Reads through the model's title role, the way a view does, so a wrong role mapping shows up here
// as well as wrong rows.
std::vector<std::string> titles(const FolderRowsModel& rows) {
    std::vector<std::string> shown;
    for (int row = 0; row < rows.count(); ++row)
        shown.push_back(rows.data(rows.index(row), FolderRowsModel::titleRole).toString().toStdString());
    return shown;
}

// The id serves as path and name too, so two rows with the same id differ at most in their filed
// count: listed("b") and listed("b", 3) are one folder, changed.
FolderListRow listed(const std::string& id, std::int64_t filed = 0) {
    FolderListRow row;
    row.folder.id = row.folder.path = id;
    row.folder.name = id;
    row.folder.filedCount = filed;
    return row;
}

// Reads the model's own rows instead of going through data(), so order and duplicates are checked
// by identity, apart from what is displayed.
std::vector<std::string> ids(const FolderRowsModel& rows) {
    std::vector<std::string> shown;
    for (const FolderListRow& row : rows.rows()) shown.push_back(row.folder.id);
    return shown;
}

TEST(FolderRows, TheListChangesInPlaceAndNeverResets) {
    FolderRowsModel rows;
    // The tester listens to the model's signals and checks its indexes at every change; in Fatal
    // mode a broken announcement ends the run, even where no expectation below looks.
    QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&rows, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&rows, &QAbstractItemModel::dataChanged);

    rows.update({listed("a"), listed("b")});
    // Qt moves a persistent index along only when the model announces inserts and moves properly,
    // and a removal or a reset makes it invalid. This one starts at row 1 and stands for a view's
    // hold on its item.
    const QPersistentModelIndex b(rows.index(1));
    // Matches arriving: new rows go in around the ones shown, which stay where the view has them.
    rows.update({listed("c"), listed("a"), listed("b"), listed("d")});
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"c", "a", "b", "d"}));
    EXPECT_EQ(b.row(), 2);
    // Reordered, one changed, one gone, one listed twice (kept once, at its first place).
    rows.update({listed("b", 3), listed("d"), listed("a"), listed("b")});
    EXPECT_EQ(ids(rows), (std::vector<std::string>{"b", "d", "a"}));
    // From row 2 to row 0: the row was moved. Had it been taken out and put in again, the index
    // would be invalid and its row -1.
    EXPECT_EQ(b.row(), 0);
    EXPECT_EQ(rows.rows().front().folder.filedCount, 3);
    EXPECT_GE(changed.count(), 1);
    // The same rows again announce nothing.
    const auto before = changed.count() + inserted.count();
    // The filed count of 3 has to be repeated, since a plain listed("b") would be a real change
    // back to 0.
    rows.update({listed("b", 3), listed("d"), listed("a")});
    EXPECT_EQ(changed.count() + inserted.count(), before);
    rows.update({});
    EXPECT_EQ(rows.count(), 0);
    // Counted over the whole test, so emptying the list must also go through removed rows.
    EXPECT_EQ(resets.count(), 0);
}

TEST(FolderRows, SubtitleAndChevronTip) {
    IndexedFolder folder;
    folder.name = "Taxes";
    folder.displayPath = "Documents / Taxes";
    struct Case {
        std::int64_t documents;
        std::int64_t filed;
        const char* subtitle;
    };
    // Each count that is zero drops out of the line, and the display path stands in when both are
    // zero. One document takes the singular.
    for (const Case& test : std::vector<Case>{{3, 2, "3 documents · you filed here 2×"},
                                              {1, 0, "1 document"},
                                              {0, 1, "you filed here 1×"},
                                              {0, 0, "Documents / Taxes"}}) {
        folder.fileCount = test.documents;
        folder.filedCount = test.filed;
        // The expected texts hold characters beyond ASCII, so they are decoded as UTF-8
        // explicitly.
        EXPECT_EQ(FolderRowsModel::subtitle(folder), QString::fromUtf8(test.subtitle));
    }
    EXPECT_EQ(FolderRowsModel::openTip(folder, true), "Open Taxes");
    EXPECT_EQ(FolderRowsModel::openTip(folder, false), "Open Taxes to make a folder inside it");
    // The tip takes the name as it is: an empty one leaves two spaces, although the folder still
    // has a display path.
    folder.name = "";
    EXPECT_EQ(FolderRowsModel::openTip(folder, false), "Open  to make a folder inside it");
}

// Each test calls start() first, with the folders it needs below Documents; until then the model
// has no controller to read from.
class Browser : public FilingHome {
protected:
    void start(const std::vector<std::string>& folders) {
        startWith(folders);
        h.serve(model);
    }
    std::vector<std::string> shown() { return titles(*model.rows()); }
    // Folder ids are full paths. An empty relative path stands for Documents itself, which
    // inDocuments() is not asked for.
    QString id(const std::string& relative) {
        return QString::fromStdString(relative.empty() ? documents : inDocuments(relative));
    }
    std::vector<std::string> crumbNames() const {
        std::vector<std::string> names;
        for (const FolderBrowserModel::Crumb& crumb : model.crumbRows())
            names.push_back(crumb.name.toStdString());
        return names;
    }
    // Lets the controller's search beyond the index answer.
    void settleSearch() {
        // The test's scheduler moves only by hand, so the delayed search has to be made due before
        // settling can wait for its answer. A failed ASSERT here leaves this helper, not the test
        // that called it.
        h.scheduler.advance(1000ms);
        ASSERT_TRUE(h.settle());
    }

    // Being a member of the derived fixture, the model is destroyed before the controller that the
    // base class holds.
    FolderBrowserModel model;
};

TEST_F(Browser, WalksFromThePlacesDownAndBackUp) {
    start({"Taxes/2024", "Taxes/2025", "Health"});
    // The top level holds the highest indexed folder of the place: its own folder.
    EXPECT_EQ(shown(), std::vector<std::string>{"Documents"});
    EXPECT_FALSE(model.showsThisFolder());
    EXPECT_EQ(model.newFolderTitle(), QStringLiteral("New folder\u2026"));
    EXPECT_TRUE(model.crumbRows().empty());

    model.openRow(id(""));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Health", "Taxes"}));
    const auto& rows = model.rows()->rows();
    // The rows are in name order: Health, which is empty, then Taxes, which holds 2024 and 2025.
    EXPECT_FALSE(rows[0].hasChildren);
    EXPECT_TRUE(rows[1].hasChildren);
    EXPECT_EQ(model.insideCaption(), "Inside Documents");
    EXPECT_EQ(model.newFolderTitle(), "New folder in Documents");

    model.openRow(id("Taxes"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"2024", "2025"}));
    EXPECT_EQ(crumbNames(), (std::vector<std::string>{"Documents", "Taxes"}));
    EXPECT_TRUE(model.crumbRows().back().isOpen);
    // Crumbs run from the top down, so with Documents and Taxes shown, crumb 0 goes back up to
    // Documents.
    model.openCrumb(0);
    EXPECT_EQ(model.openFolderID(), id(""));
    model.openRow(id("Health"));
    EXPECT_EQ(model.emptyText(), "Nothing inside this one.");
    EXPECT_EQ(model.insideCaption(), "");
    model.goToTop();
    EXPECT_FALSE(model.hasOpenFolder());
    EXPECT_EQ(shown(), std::vector<std::string>{"Documents"});
}

TEST_F(Browser, AQueryOfSpacesOnlyDoesNotSearch) {
    start({"Health"});
    model.openRow(id(""));
    model.openRow(id("Health"));
    model.setQuery(QStringLiteral("  \t "));
    EXPECT_FALSE(model.searching());
    EXPECT_EQ(model.countLine(), "");
    // Blanks leave the browsing state alone: the breadcrumb and the open folder stay as they were.
    // Only the empty list's text looks at what was typed.
    EXPECT_EQ(crumbNames(), (std::vector<std::string>{"Documents", "Health"}));
    EXPECT_TRUE(model.showsThisFolder());
    // Something was typed, though: the empty list says so.
    EXPECT_EQ(model.emptyText(), "No folder by that name.");
    model.setQuery({});
    EXPECT_EQ(model.emptyText(), "Nothing inside this one.");
}

TEST_F(Browser, TheCountIsCappedAndItsWordNeverChanges) {
    std::vector<std::string> many{"Health"};
    // Names from "Tax 10" to "Tax 79" make 70 matches, ten more than the list shows.
    for (int i = 10; i < 80; ++i) many.push_back("Tax " + std::to_string(i));
    start(many);
    model.setQuery(QStringLiteral(" tax "));
    EXPECT_TRUE(model.searching());
    EXPECT_EQ(model.rows()->count(), 60);
    // The count is that of the rows shown, 60 and not 70. The quoted text keeps the typed spaces,
    // though matching ignores them.
    EXPECT_EQ(model.countLine(), QStringLiteral("60 folders match \u201C tax \u201D"));
    model.setQuery(QStringLiteral("health"));
    EXPECT_EQ(model.countLine(), QStringLiteral("1 folder matches \u201Chealth\u201D"));
    model.setQuery(QStringLiteral("nothing like it"));
    EXPECT_EQ(model.emptyText(), "No folder by that name.");
}

TEST_F(Browser, MatchesFoundBeyondTheIndexJoinTheListInPlace) {
    start({"Garden"});
    // It lies outside Documents, so the index does not know it and the first answer cannot hold
    // it.
    home.folder("home/Notes/Garden Plans");
    QSignalSpy resets(model.rows(), &QAbstractItemModel::modelReset);
    model.setQuery(QStringLiteral("garden"));
    EXPECT_EQ(shown(), std::vector<std::string>{"Garden"});
    // Taken before the late match arrives: if it is still valid afterwards, the first row was
    // neither removed nor reset.
    const QPersistentModelIndex indexed(model.rows()->index(0));
    settleSearch();
    EXPECT_EQ(model.rows()->count(), 2);
    EXPECT_TRUE(indexed.isValid());
    EXPECT_EQ(indexed.data(FolderRowsModel::titleRole).toString(), "Garden");
    EXPECT_EQ(resets.count(), 0);

    // Opening a found folder indexes it and opens it, while the results stay listed.
    const QString found = QString::fromStdString(home.path("home/Notes/Garden Plans"));
    model.openRow(found);
    EXPECT_EQ(model.openFolderID(), found);
    EXPECT_TRUE(model.searching());
    EXPECT_EQ(model.rows()->count(), 2);
    EXPECT_EQ(model.newFolderTitle(), "New folder in Garden Plans");
    // A folder is open, but the list still shows search results, so the row for the open folder
    // itself waits until the query is cleared.
    EXPECT_FALSE(model.showsThisFolder());
    model.setQuery({});
    EXPECT_TRUE(model.showsThisFolder());
    EXPECT_EQ(model.emptyText(), "Nothing inside this one.");
    EXPECT_TRUE(findFolder(h.index().folders(), found.toStdString()).has_value());
}

TEST_F(Browser, TheStartPosition) {
    start({"Taxes/2024", "Health"});
    // A folder of a place that is switched off opens; what it holds is not listed.
    const std::string archive = home.folder("home/Archive");
    home.folder("home/Archive/Old/Older");
    h.preferences().set(Settings::localFolderPaths, {documents, archive});
    h.index().refreshRoots();
    ASSERT_TRUE(h.settle());
    // Makes sure the folder was indexed before its place is hidden; otherwise the empty list below
    // would prove nothing.
    ASSERT_TRUE(findFolder(h.index().folders(), archive + "/Old").has_value());
    h.preferences().set(Settings::hiddenRootIDs, {archive});
    h.index().refreshRoots();
    ASSERT_TRUE(h.settle());
    model.start(QString::fromStdString(archive + "/Old"), true);
    EXPECT_EQ(model.openFolderTitle(), "Old");
    // "Older" does exist inside it, so the list is empty because the place is switched off.
    EXPECT_EQ(model.rows()->count(), 0);

    struct Case {
        const char* startIn;  // "" for none
        const char* recent;   // the first result the Inbox shows ("" for the place's own folder)
        const char* opens;    // "" for the top level
    };
    // The wanted folder wins if it is indexed. Failing that, the parent of the first result opens:
    // Taxes/2024 gives Taxes, while Documents itself has a parent outside the index and gives the
    // top level.
    const std::vector<Case> cases{
        {"Health", "Taxes/2024", "Health"},  // found: the near guess does not matter
        {"Nowhere", "Taxes/2024", "Taxes"},  // not indexed: the folder holding the first result
        {"", "", ""},  // the folder holding the first result is not indexed: the top level
    };
    for (const Case& test : cases) {
        // The preferences are shared by all cases, so recent folders pile up; each case relies on
        // its own being the latest.
        h.preferences().recordRecentFolder(id(test.recent).toStdString(), 12);
        FolderBrowserModel fresh;
        h.serve(fresh);
        fresh.start(std::string(test.startIn).empty() ? QString() : id(test.startIn), true);
        EXPECT_EQ(fresh.openFolderID(), std::string(test.opens).empty() ? QString() : id(test.opens))
            << test.startIn;
    }
    // The recent folders recorded above are still there, but with the guess turned off they must
    // not open anything.
    FolderBrowserModel noGuess;
    h.serve(noGuess);
    noGuess.start({}, false);
    EXPECT_FALSE(noGuess.hasOpenFolder());
}

TEST_F(Browser, TheBreadcrumbOfAFolderAtTheRootEnds) {
    start({});
    IndexedFolder root;
    // Nothing lies above "/", so building the crumbs by going from parent to parent has to stop
    // here and not go round forever.
    root.id = root.path = "/";
    root.displayPath = "Computer";
    // Copied before the root id is set, which is why both get it below. The copy also keeps the
    // display path "Computer", but its own name is used first.
    IndexedFolder inside = root;
    inside.id = inside.path = "/srv";
    inside.name = "srv";
    inside.rootID = root.rootID = documents;
    h.index().setFolders({root, inside});
    ASSERT_TRUE(h.settle());
    model.start(QStringLiteral("/srv"), false);
    EXPECT_EQ(crumbNames(), (std::vector<std::string>{"", "srv"}));
    model.openCrumb(0);
    // A folder without a name is titled by its display path; its crumb shows the empty name.
    EXPECT_EQ(model.openFolderTitle(), "Computer");
    EXPECT_EQ(model.newFolderTitle(), "New folder in Computer");
    EXPECT_EQ(crumbNames(), std::vector<std::string>{""});
}

TEST_F(Browser, FileHereFilesTheCurrentDocumentAlone) {
    start({"Health", "Taxes"});
    arrive("first.pdf");
    arrive("second.pdf");
    ASSERT_EQ(h.captureQueue().length(), 2);
    // Copied before filing, because the queue moves on to the other document. Reading it here also
    // spares the test from assuming which of the two comes first.
    const std::string current = *h.captureQueue().currentFile();
    model.openRow(id(""));
    // Documents is the open folder, yet the document must go into the row's folder.
    model.fileIntoRow(id("Health"));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.captureQueue().length(), 1);
    EXPECT_TRUE(exists(inDocuments("Health/" + Path::lastComponent(current))));
    model.openRow(id("Taxes"));
    // The second way to file: the target is the open folder, with no row named.
    model.fileIntoOpenFolder();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.captureQueue().length(), 0);
}

TEST_F(Browser, SuggestedRowsAreMarkedWhereverTheyAreListed) {
    start({"Health", "Taxes"});
    // Being used recently is what makes Taxes a suggestion here. The mark does not change the
    // order: Health still comes first by name.
    h.preferences().recordRecentFolder(id("Taxes").toStdString(), 12);
    model.openRow(id(""));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Health", "Taxes"}));
    EXPECT_FALSE(model.rows()->rows()[0].suggested);
    EXPECT_TRUE(model.rows()->rows()[1].suggested);
    model.setQuery(QStringLiteral("tax"));
    // Search results are built from the query and not from the open folder, so the mark is checked
    // there too.
    EXPECT_TRUE(model.rows()->rows().front().suggested);
}

}  // namespace
}  // namespace qv::TestSupport

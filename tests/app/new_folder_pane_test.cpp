// The new-folder pane and its parent picker over a real controller (temporary home, real
// folders): the name ideas, the seeding of the parent, the path preview, Create and its failures,
// the picker's menu, label and search; and the controller's rules for where new folders go.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "FilingHome.h"
#include "models/NewFolderChoices.h"
#include "models/NewFolderPaneModel.h"
#include "models/ParentPickerModel.h"
#include "support/Text.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Drives the pane, its picker and the filing controller together, checking results in the models,
// the index, the capture queue and on disk. The fixture indexes real folders and connects the pane
// to the controller; a test then seeds a parent with the pane's own start, sets a name and calls
// create. Parents travel between pane, picker and index as ids, which for ordinary folders here
// are their absolute paths. Index reads and filing finish later, so a test must settle the harness
// before it looks at their results. This first helper lets lists be compared when their order is
// left open.
std::vector<std::string> sortedCopy(std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return names;
}

TEST(NewFolderNames, IdeasFromTheDocumentsName) {
    // The rows show that the extension goes and short pieces such as "03" and "Q3" are dropped,
    // while the whole name stays even when it is as short as "ab". Only the last extension is cut
    // and a dot does not split, so "report.final.pdf" gives one idea of 12 characters.
    struct Case {
        const char* file;
        std::vector<std::string> names;  // in any order among equal lengths
        std::size_t shortest;            // length of the first idea in characters
    };
    const std::vector<Case> cases{
        {"Invoice_2024-03 \u2014 ACME.pdf",
         {"2024", "ACME", "Invoice", "Invoice_2024-03 \u2014 ACME"}, 4},
        {"Q3 -- plan.pdf", {"plan", "Q3 -- plan"}, 4},
        {"ab.pdf", {"ab"}, 2},
        {"report.final.pdf", {"report.final"}, 12},
        // Lengths are in user-perceived characters: "Ze\u0301" is two, so it is dropped.
        {"Ze\u0301_Caf\u00E9s.pdf", {"Caf\u00E9s", "Ze\u0301_Caf\u00E9s"}, 5},
        {"", {}, 0},
    };
    for (const Case& test : cases) {
        const std::vector<std::string> names = NewFolderChoices::suggestedNames(test.file);
        // Sorting both sides leaves ties open: "2024" and "ACME" are both four characters long, so
        // either may come first. Duplicates would still fail the comparison.
        EXPECT_EQ(sortedCopy(names), sortedCopy(test.names)) << test.file;
        // An empty file name gives no ideas, and front() on an empty vector is undefined.
        if (!names.empty()) {
            EXPECT_EQ(Text::graphemeCount(names.front()), test.shortest) << test.file;
        }
    }
    // The five pieces and the whole name make six candidates, yet four come back, so the list is
    // cut short.
    EXPECT_EQ(NewFolderChoices::suggestedNames("a-bcd-efgh-ijklm-nopqrs.pdf").size(), 4u);
}

// The pane is a member of the derived fixture, so it is destroyed before anything FilingHome
// holds, including the harness it is served by.
class NewFolderPane : public FilingHome {
protected:
    // Not to be confused with the pane's own start, which seeds the parent and the name. Tests
    // call this first, then bring in any file, and only then start the pane.
    void start(const std::vector<std::string>& folders) {
        startWith(folders);
        h.serve(pane);
    }
    // An empty relative path means the documents folder itself, so id("") names the top level of
    // that place.
    QString id(const std::string& relative) {
        return QString::fromStdString(relative.empty() ? documents : inDocuments(relative));
    }
    // A Google Drive place with a "My Drive" folder, read into the index.
    CloudRoot addGoogleDrive() {
        // The folders are made before the place is added, so the refresh that follows has
        // something on disk to read.
        const std::string drive = home.folder("home/CloudStorage/GoogleDrive-me");
        home.folder("home/CloudStorage/GoogleDrive-me/My Drive/Shared");
        h.table().addCustomCloudRoot(drive, "googleDrive");
        h.index().refreshRoots();
        // EXPECT rather than ASSERT, because a fatal assertion returns void and this function
        // returns a value. The place is returned as a copy, so it outlives later refreshes of the
        // roots.
        EXPECT_TRUE(h.settle());
        for (const CloudRoot& place : h.index().roots()) {
            if (place.id == drive) return place;
        }
        ADD_FAILURE() << "no Google Drive place";
        return {};
    }

    // Looks the shown name up in the index so that expected texts don't depend on how a place is
    // titled.
    std::string placeName(const std::string& placeID) {
        for (const CloudRoot& place : h.index().roots()) {
            if (place.id == placeID) return place.displayName;
        }
        ADD_FAILURE() << "no place " << placeID;
        return {};
    }

    NewFolderPaneModel pane;
};

TEST_F(NewFolderPane, TheParentIsSeededInOrder) {
    start({"Taxes/2024", "Health"});
    const std::string drive = addGoogleDrive().id;
    // The rows go down the order of choice: an indexed startIn wins over the recent folder, and
    // failing that the parent is the folder that holds the first result. With Taxes/2024 as first
    // result, that gives Taxes.
    struct Case {
        std::string startIn;
        std::string recent;  // the first result the Inbox shows; "" for none
        std::string seeded;
    };
    const std::vector<Case> cases{
        {id("Health").toStdString(), inDocuments("Taxes/2024"), id("Health").toStdString()},
        {drive, inDocuments("Taxes/2024"), drive},  // a place's id
        // Not indexed: beside the first result.
        {home.path("home/Elsewhere"), inDocuments("Taxes/2024"), inDocuments("Taxes")},
        // The folder holding the first result is not indexed: inside the result itself.
        {"", documents, documents},
    };
    for (const Case& test : cases) {
        // Recorded before the pane starts, since the seeding looks at the first recent folder at
        // that moment.
        h.preferences().recordRecentFolder(test.recent, 12);
        // A new model for each row, so a parent seeded by one row can't carry over into the next.
        NewFolderPaneModel fresh;
        h.serve(fresh);
        fresh.start(QString::fromStdString(test.startIn));
        EXPECT_EQ(fresh.parentID().toStdString(), test.seeded) << test.startIn;
    }
}

TEST_F(NewFolderPane, WithoutResultsTheFirstPlaceElseNowhere) {
    start({"Health"});
    pane.start({});
    EXPECT_EQ(pane.parentID(), id(""));
    // No current file: no ideas and an empty name.
    EXPECT_TRUE(pane.suggestedNames().isEmpty());
    EXPECT_EQ(pane.name(), "");

    // Hiding the only place leaves no root to fall back on, which is the last step of the seeding.
    // The refresh and the settle are needed before the index reflects it.
    h.preferences().set(Settings::hiddenRootIDs, {documents});
    h.index().refreshRoots();
    ASSERT_TRUE(h.settle());
    NewFolderPaneModel nowhere;
    h.serve(nowhere);
    nowhere.start({});
    EXPECT_EQ(nowhere.parentID(), "");
    EXPECT_EQ(nowhere.pathPreview(), QStringLiteral("nowhere yet / \u2026"));
    EXPECT_EQ(nowhere.picker()->label(), "nowhere yet");
    // Create is off without a parent; Return does nothing and the name stays.
    nowhere.setName(QStringLiteral("Plans"));
    EXPECT_FALSE(nowhere.canCreate());
    EXPECT_FALSE(nowhere.create());
    EXPECT_EQ(nowhere.name(), "Plans");
}

TEST_F(NewFolderPane, TheNameStartsAsTheShortestIdeaAndChipsFollowIt) {
    start({"Health"});
    // The file must arrive before the pane starts, because the ideas and the first name are taken
    // from the current file then.
    arrive("Invoice_2024-03 \u2014 ACME.pdf");
    pane.start({});
    EXPECT_EQ(pane.suggestedNames().size(), 4);
    // Both ideas are four characters long and either may lead; the next check ties the name to
    // whichever chip is first.
    EXPECT_TRUE(pane.name() == "2024" || pane.name() == "ACME") << pane.name().toStdString();
    EXPECT_EQ(pane.name(), pane.suggestedNames().front());
}

TEST_F(NewFolderPane, ThePreviewShowsExactlyWhatWillBeMade) {
    start({"Taxes"});
    const CloudRoot google = addGoogleDrive();
    pane.start(id("Taxes"));
    // Slashes separate nested folders and the spaces around each part are trimmed, so "  Tax /
    // 2024 " becomes two levels. Characters such as ":" and "*" are removed, while a ".." part
    // refuses the whole path. Under the Google place the preview inserts "My Drive", since that is
    // where the folder will really go.
    struct Case {
        std::string parent;
        const char* typed;
        std::string preview;
        bool canCreate;
    };
    const std::string place = placeName(documents);
    const std::string googleName = google.displayName;
    const std::vector<Case> cases{
        {id("Taxes").toStdString(), "  Tax / 2024 ", "Taxes / Tax / 2024", true},
        {id("Taxes").toStdString(), "Re:ceipts*", "Taxes / Receipts", true},
        {id("Taxes").toStdString(), "   ", "Taxes / \u2026", false},
        {id("Taxes").toStdString(), "../Out", "Taxes / \u2026", false},
        {documents, "Tax", place + " / Tax", true},
        {google.id, "Plans", googleName + " / My Drive / Plans", true},
    };
    for (const Case& test : cases) {
        // One pane serves all the rows, so both the parent and the name are set again each time.
        pane.setParentID(QString::fromStdString(test.parent));
        pane.setName(QString::fromUtf8(test.typed));
        EXPECT_EQ(pane.pathPreview().toStdString(), test.preview) << test.typed;
        EXPECT_EQ(pane.canCreate(), test.canCreate) << test.typed;
    }
    // A refused name and a blank one both turn Create off, but only the refused one gets a reason;
    // blank just means nothing has been typed yet.
    pane.setName(QStringLiteral("../Out"));
    EXPECT_EQ(pane.problem(), "A folder can't be named \".\" or \"..\".");
    pane.setName(QStringLiteral("   "));
    EXPECT_EQ(pane.problem(), "");
}

TEST_F(NewFolderPane, APlacesTopLevelTakesFoldersWhereThePlaceDoes) {
    start({"Taxes"});
    const CloudRoot google = addGoogleDrive();
    // The place's own folder indexed under the place's id (as a place's own row is) still takes
    // new folders where the place does.
    IndexedFolder own;
    // The id is the folder's path and equals the place's id, so a lookup by that id now finds a
    // folder as well as a place.
    own.id = own.path = google.path;
    own.rootID = google.id;
    own.name = own.displayPath = google.displayName;
    // setFolders is given the full list, so the existing folders are copied and the new row is
    // added to them.
    std::vector<IndexedFolder> folders = h.index().folders().copies();
    folders.push_back(own);
    h.index().setFolders(folders);
    ASSERT_TRUE(h.settle());
    pane.start(QString::fromStdString(google.id));
    // No file has arrived in this test, so only the folder is asked for.
    pane.setFileItToo(false);
    pane.setName(QStringLiteral("Plans"));
    EXPECT_EQ(pane.picker()->label().toStdString(),
              findFolder(h.index().folders(), google.id)->displayPath);
    ASSERT_TRUE(pane.create());
    EXPECT_TRUE(exists(google.path + "/My Drive/Plans"));
    EXPECT_FALSE(exists(google.path + "/Plans"));

    // The controller keeps the same rule when handed the place's own folder.
    const auto made = h.filing().createFolderAndFile(
        "Budgets", *findFolder(h.index().folders(), google.id), false);
    // Stops the test before the result is dereferenced on the next line.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->path, google.path + "/My Drive/Budgets");
}

TEST_F(NewFolderPane, ATypedPathNeverLeavesTheParentThroughALink) {
    start({"Taxes"});
    const std::string outside = home.folder("home/Outside");
    // The link sits inside Taxes but leads outside it, so following "Out/2024" would make a folder
    // the user never chose.
    fs::create_directory_symlink(outside, inDocuments("Taxes/Out"));
    arrive("bill.pdf");
    pane.start(id("Taxes"));
    pane.setName(QStringLiteral("Out/2024"));
    // The name itself is acceptable, so Create is on; the link is only discovered when create
    // walks the real folders.
    EXPECT_TRUE(pane.canCreate());
    EXPECT_FALSE(pane.create());
    EXPECT_FALSE(exists(outside + "/2024"));
    // The name stays and the pane says why.
    EXPECT_EQ(pane.name(), "Out/2024");
    EXPECT_EQ(pane.problem(),
              QStringLiteral("Couldn't create folder: \u201COut\u201D is a link or a file, not a folder."));
    EXPECT_EQ(h.filing().newFolderProblem(), pane.problem());
    // The failed attempt leaves the document waiting in the queue, so it can still be filed by the
    // retry below.
    EXPECT_EQ(h.captureQueue().length(), 1);
    // Typing clears the old reason.
    pane.setName(QStringLiteral("Kept/2024"));
    EXPECT_EQ(pane.problem(), "");
    ASSERT_TRUE(pane.create());
    // The document's move completes after create has returned, so the harness settles before the
    // file is looked for.
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(exists(inDocuments("Taxes/Kept/2024/bill.pdf")));
    EXPECT_EQ(h.filing().newFolderProblem(), std::nullopt);
}

TEST_F(NewFolderPane, AParentGoneFromTheDiskTakesNoFolder) {
    start({"Taxes", "Health"});
    pane.start(id("Health"));
    pane.setName(QStringLiteral("2024"));
    EXPECT_TRUE(pane.canCreate());
    // The index is not refreshed afterwards, so the answers below can only come from looking at
    // the disk.
    fs::remove(inDocuments("Health"));
    EXPECT_FALSE(pane.canCreate());
    EXPECT_EQ(pane.problem(), "That folder isn't there any more.");
    EXPECT_FALSE(pane.create());
    EXPECT_EQ(pane.name(), "2024");
    // The missing parent must not be quietly made again along with the new folder.
    EXPECT_FALSE(exists(inDocuments("Health")));
}

TEST_F(NewFolderPane, CreateItWithoutFilingReportsTheParent) {
    start({"Taxes"});
    arrive("bill.pdf");
    pane.start(id(""));
    pane.setFileItToo(false);
    EXPECT_EQ(pane.createTitle(), "Create it");
    // The spy has to be attached before create, as it records only signals sent after that.
    QSignalSpy createdOnly(&pane, &NewFolderPaneModel::createdOnly);
    pane.setName(QStringLiteral("  Garden "));
    ASSERT_TRUE(pane.create());
    ASSERT_EQ(createdOnly.count(), 1);
    // The signal carries the id of the parent, not of the folder just made.
    EXPECT_EQ(createdOnly.front().front().toString(), id(""));
    EXPECT_EQ(pane.name(), "");
    EXPECT_TRUE(exists(inDocuments("Garden")));
    // With filing switched off the document stays queued even though the folder was created.
    EXPECT_EQ(h.captureQueue().length(), 1);
    pane.setFileItToo(true);
    EXPECT_EQ(pane.createTitle(), "Create it and file here");
    EXPECT_EQ(pane.browseFrom(), id(""));
}

TEST_F(NewFolderPane, ThePickersMenuOffersTheMostFiledInOrder) {
    std::vector<std::string> folders;
    for (int i = 10; i < 35; ++i) folders.push_back("F" + std::to_string(i));
    start(folders);
    // F10 is filed into 25 times ... F34 once; F34, F33, ... are the least filed.
    std::vector<IndexedFolder> counted = h.index().folders().copies();
    for (IndexedFolder& folder : counted) {
        // Skips rows such as the documents folder, whose names would make stoi throw or give a
        // wrong count. F10 gets 35 - 10 = 25 and F34 gets 1.
        if (folder.name.size() == 3 && folder.name[0] == 'F')
            folder.filedCount = 35 - std::stoi(folder.name.substr(1));
    }
    h.index().setFolders(counted);
    ASSERT_TRUE(h.settle());
    ParentPickerModel& picker = *pane.picker();
    // F33 has a count of 2 and ranks 24th of 25, so it falls outside the top 20 and appears only
    // because it is the current parent.
    pane.setParentID(id("F33"));
    std::vector<std::string> titles;
    for (const ParentPickerModel::Choice& item : picker.folderChoices())
        titles.push_back(item.title.toStdString());
    std::vector<std::string> expected;
    // F10 to F29 are the 20 folders with the highest counts, listed in falling order.
    for (int i = 10; i < 30; ++i) expected.push_back("F" + std::to_string(i));
    expected.push_back("F33");  // the current parent, though not among the 20
    EXPECT_EQ(titles, expected);
    ASSERT_EQ(picker.placeChoices().size(), 1u);
    EXPECT_EQ(picker.placeChoices().front().title.toStdString(),
              placeName(documents) + ", top level");
    picker.pick(id("F12"));
    EXPECT_EQ(pane.parentID(), id("F12"));
    EXPECT_EQ(picker.label(), "F12");
}

TEST_F(NewFolderPane, ThePickersSearchAdoptsWhatItFinds) {
    start({"Taxes"});
    // Notes lies outside the indexed documents folder, so these two can only be reached through
    // the search.
    home.folder("home/Notes/Garden Plans");
    home.folder("home/Notes/Garden Gone");
    pane.start(id("Taxes"));
    ParentPickerModel& picker = *pane.picker();
    picker.setQuery(QStringLiteral("   "));
    EXPECT_EQ(picker.matches()->count(), 0);
    picker.setQuery(QStringLiteral("garden"));
    // The search waits on the scheduler's clock, which the test moves by hand; settling then lets
    // the results come in.
    h.scheduler.advance(1000ms);
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(picker.matches()->count(), 2);

    // A match deleted before it is picked: the parent stays, the search empties.
    const QString gone = QString::fromStdString(home.path("home/Notes/Garden Gone"));
    fs::remove(gone.toStdString());
    picker.pickMatch(gone);
    EXPECT_EQ(pane.parentID(), id("Taxes"));
    EXPECT_EQ(picker.query(), "");
    EXPECT_EQ(picker.matches()->count(), 0);

    // The failed pick emptied the query, so the search has to be run again for a second pick.
    picker.setQuery(QStringLiteral("garden"));
    h.scheduler.advance(1000ms);
    ASSERT_TRUE(h.settle());
    const QString plans = QString::fromStdString(home.path("home/Notes/Garden Plans"));
    picker.pickMatch(plans);
    EXPECT_EQ(pane.parentID(), plans);
    // Picking a match also adds it to the index, which is what lets the picker label it with a
    // display path like any indexed folder.
    const auto adopted = findFolder(h.index().folders(), plans.toStdString());
    ASSERT_TRUE(adopted.has_value());
    EXPECT_EQ(picker.label().toStdString(), adopted->displayPath);
}

}  // namespace
}  // namespace qv::TestSupport

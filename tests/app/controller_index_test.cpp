// Places and the folder index, driven headless over a temporary home with the real database,
// folder indexer and place watcher; drives and time are fakes.

#include <gtest/gtest.h>

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <thread>

#include "ControllerHarness.h"
#include "ModelRows.h"
#include "core/WordVectorFixture.h"
#include "models/FoldersSectionModel.h"
#include "models/InboxScreenModel.h"
#include "places/FolderOrder.h"
#include "ranking/LocalSuggester.h"
#include "support/Path.h"

namespace qv::TestSupport {
namespace {

namespace fs = std::filesystem;

bool holds(FolderList folders, const std::string& id) {
    return findFolder(folders, id).has_value();
}

class Index : public ::testing::Test {
protected:
    Index() {
        documents = home.folder("home/Documents");
        home.folder("home/Documents/Taxes");
        home.folder("home/Documents/Clients/Acme");
    }

    // Local places in the settings, and onboarding done, before the controller starts.
    void places(const std::vector<std::string>& paths) {
        h.make();
        h.preferences().set(Settings::localFolderPaths, paths);
        h.preferences().set(Settings::onboardingDone, true);
    }

    ControllerHarness h;
    TemporaryHome& home = h.home;
    std::string documents;
};

// Counts the reads of the index that show progress: each starts by entering the indexing state.
class ReadCounter {
public:
    explicit ReadCounter(FolderIndex& index) {
        QObject::connect(&index, &FolderIndex::indexStateChanged, &index,
                         [this, &index] {
                             const bool indexing = index.indexState().kind ==
                                                   FolderIndex::IndexStateKind::indexing;
                             if (indexing && !wasIndexing_) ++reads;
                             wasIndexing_ = indexing;
                         });
    }
    int reads = 0;

private:
    bool wasIndexing_ = false;
};

TEST_F(Index, AFirstStartReadsTheStartingPlacesAndStoresTheIndexFormat) {
    home.folder("home/Desktop/Drafts");
    {
        h.make();
        h.preferences().set(Settings::onboardingDone, true);
    }
    h.start();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.preferences().get(Settings::localFolderPaths),
              (std::vector<std::string>{documents, home.path("home/Desktop")}));
    EXPECT_EQ(h.index().indexState().kind, FolderIndex::IndexStateKind::ready);
    EXPECT_TRUE(holds(h.index().folders(), documents + "/Clients/Acme"));
    EXPECT_TRUE(holds(h.index().folders(), home.path("home/Desktop/Drafts")));
    // The place's own folder leads as a row of depth 0.
    EXPECT_EQ(findFolder(h.index().folders(), documents)->depth, 0);
    EXPECT_EQ(h.preferences().get(Settings::indexFormat), 2);
    EXPECT_EQ(h.store().allFolders().size(), h.index().folders().size());
    EXPECT_EQ(h.index().foldersAZ().size(), h.index().folders().size());
}

TEST_F(Index, StartUpReReadsOnceOnlyWhenAStoredFolderWentMissing) {
    places({documents});
    h.start();
    ASSERT_TRUE(h.settle());
    const std::size_t stored = h.store().allFolders().size();
    ASSERT_EQ(stored, 4u);  // Documents, Taxes, Clients, Acme

    struct Case {
        const char* name;
        std::function<void()> change;
        int reads;
    };
    const std::vector<Case> cases{
        {"nothing changed", [] {}, 0},
        {"two folders deleted",
         [&] {
             fs::remove_all(documents + "/Clients");
         },
         1},
    };
    for (const Case& c : cases) {
        c.change();
        AppController& controller = h.make();
        ReadCounter counter(h.index());
        controller.bootstrap();
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(counter.reads, c.reads) << c.name;
        EXPECT_EQ(h.index().indexState().kind, FolderIndex::IndexStateKind::ready) << c.name;
    }
    EXPECT_EQ(h.store().allFolders().size(), 2u);
    EXPECT_FALSE(holds(h.index().folders(), documents + "/Clients/Acme"));
}

TEST_F(Index, AnOldIndexFormatOrNoStoredFolderMeansAFullRead) {
    places({documents});
    { h.start(); ASSERT_TRUE(h.settle()); }
    for (const std::int64_t format : {0, 1}) {
        h.preferences().set(Settings::indexFormat, format);
        AppController& c = h.make();
        ReadCounter counter(h.index());
        c.bootstrap();
        ASSERT_TRUE(h.settle());
        EXPECT_EQ(counter.reads, 1) << format;
        EXPECT_EQ(h.preferences().get(Settings::indexFormat), 2);
    }
}

TEST_F(Index, AFolderOnAnUnpluggedDriveStartsNoReRead) {
    const std::string stick = h.layout.volumeRoots[0] + "/Stick";
    const std::string work = home.folder("media/tester/Stick/Work");
    home.folder("media/tester/Stick/Work/Invoices");
    h.mounts.set("36 22 8:1 / " + stick + " rw - ext4 /dev/sdb1 rw\n");
    places({documents, work});
    { h.start(); ASSERT_TRUE(h.settle()); }
    ASSERT_TRUE(holds(h.index().folders(), work + "/Invoices"));

    // Unplugged while the application is not running.
    fs::rename(stick, stick + "-away");
    h.mounts.set("");
    AppController& c = h.make();
    ReadCounter counter(h.index());
    c.bootstrap();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(counter.reads, 0);
    ASSERT_EQ(h.index().unpluggedPlaces().size(), 1u);
    EXPECT_EQ(h.index().unpluggedPlaces()[0].path, work);
    fs::rename(stick + "-away", stick);
}

TEST_F(Index, UnpluggingADriveMovesItsPlacesAsideAndKeepsTheirFolders) {
    const std::string stick = h.layout.volumeRoots[0] + "/Stick";
    const std::string work = home.folder("media/tester/Stick/Work");
    home.folder("media/tester/Stick/Work/Invoices");
    const std::string mounted = "36 22 8:1 / " + stick + " rw - ext4 /dev/sdb1 rw\n";
    h.mounts.set(mounted);
    places({documents, work});
    h.start();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.index().roots().size(), 2u);
    ASSERT_TRUE(holds(h.index().foldersAZ(), work + "/Invoices"));
    ASSERT_NE(h.index().placesWatcher(), nullptr);
    EXPECT_EQ(h.index().placesWatcher()->watchedCount(), 2u);
    ASSERT_TRUE(h.settle());

    fs::rename(stick, stick + "-away");
    h.mounts.set("");
    h.drives.fire();
    ASSERT_EQ(h.index().roots().size(), 1u);
    EXPECT_EQ(h.index().roots()[0].id, documents);
    ASSERT_EQ(h.index().unpluggedPlaces().size(), 1u);
    EXPECT_EQ(h.index().unpluggedPlaces()[0].id, work);
    ASSERT_TRUE(h.settle());
    ASSERT_NE(h.index().placesWatcher(), nullptr);
    EXPECT_EQ(h.index().placesWatcher()->watchedCount(), 1u);
    // The drive's folders stay in the index and the database, outside the active lists.
    EXPECT_TRUE(holds(h.index().folders(), work + "/Invoices"));
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(holds(h.index().foldersAZ(), work + "/Invoices"));
    EXPECT_FALSE(holds(h.index().activeFolders(), work + "/Invoices"));
    EXPECT_TRUE(h.store().folder(work + "/Invoices").has_value());

    // Plugged in again: the place is back and read again without progress.
    home.folder("media/tester/Stick-away/Work/Receipts");
    fs::rename(stick + "-away", stick);
    h.mounts.set(mounted);
    ReadCounter counter(h.index());
    h.drives.fire();
    EXPECT_TRUE(h.index().unpluggedPlaces().empty());
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(holds(h.index().foldersAZ(), work + "/Receipts"));
    EXPECT_EQ(counter.reads, 0);
}

TEST_F(Index, PlaceChangesAreReadOnceTwoSecondsAfterTheLastReport) {
    const std::string a = home.folder("home/A"), b = home.folder("home/B"),
                      other = home.folder("home/C");
    for (const char* sub : {"home/A/Sub", "home/B/Sub", "home/C/Sub"}) home.folder(sub);
    places({a, b, other});
    AppController& c = h.start();
    ASSERT_TRUE(h.settle());
    // Forget the stored rows (the disk stays as it is): a read of a place stores its rows again.
    for (const std::string& place : {a, b, other}) h.store().pruneFoldersNotIn({}, place);
    int reads = 0;
    QObject::connect(&h.index(), &FolderIndex::foldersChanged, &c, [&] { ++reads; });

    h.index().noteChangesOnDisk({{a, {a}}});
    h.scheduler.advance(std::chrono::milliseconds(500));
    h.index().noteChangesOnDisk({{b, {b}}});
    h.scheduler.advance(std::chrono::milliseconds(500));
    h.index().noteChangesOnDisk({{a, {a}}});
    h.scheduler.advance(std::chrono::milliseconds(1999));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(reads, 0);
    h.scheduler.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(h.store().folder(a + "/Sub").has_value());
    EXPECT_TRUE(h.store().folder(b + "/Sub").has_value());
    EXPECT_FALSE(h.store().folder(other + "/Sub").has_value());
    EXPECT_EQ(h.scheduler.pendingCount(), 0u);
}

TEST_F(Index, TheRealPlaceWatcherReportsANewFolder) {
    places({documents});
    h.start();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.scheduler.pendingCount(), 0u);
    home.folder("home/Documents/Brand new");
    // The watcher gathers for three seconds, then the debounce waits.
    ASSERT_TRUE(waitUntil([&] { return h.scheduler.pendingCount() == 1; }));
    h.scheduler.advance(FolderIndex::placesDebounceDelay);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(holds(h.index().folders(), documents + "/Brand new"));
}

// A folder change reads that folder again, not the place: a folder gone elsewhere in the place
// stays in the index, and a burst inside folders the index skips reads nothing at all.
TEST_F(Index, AFolderChangeReadsOnlyThatFolderAndSkippedFoldersNothing) {
    home.folder("home/Documents/Code/node_modules/pkg");
    home.folder("home/Documents/Code/.git/objects");
    places({documents});
    AppController& c = h.start();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.scheduler.pendingCount(), 0u);
    // A stored folder that is not on disk: a read of the whole place would remove it.
    IndexedFolder phantom = *findFolder(h.index().folders(), documents + "/Taxes");
    phantom.id = phantom.path = documents + "/Phantom";
    h.store().upsertFolder(phantom);
    std::vector<IndexedFolder> withPhantom = h.index().folders().copies();
    withPhantom.push_back(phantom);
    h.index().setFolders(withPhantom);
    const std::size_t before = h.index().folders().size();

    home.folder("home/Documents/Clients/Acme/2025");
    h.index().noteChangesOnDisk({{documents, {documents + "/Clients/Acme/2025"}}});
    h.scheduler.advance(FolderIndex::placesDebounceDelay);
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(holds(h.index().folders(), documents + "/Clients/Acme/2025"));
    EXPECT_TRUE(h.store().folder(documents + "/Clients/Acme/2025").has_value());
    EXPECT_TRUE(holds(h.index().folders(), documents + "/Phantom"));
    EXPECT_TRUE(h.store().folder(documents + "/Phantom").has_value());
    EXPECT_EQ(h.index().folders().size(), before + 1);

    // The real watcher: folders made inside node_modules and .git start nothing; the folder
    // made after them is the one change read.
    ASSERT_TRUE(h.settle());
    int reads = 0;
    QObject::connect(&h.index(), &FolderIndex::foldersChanged, &c, [&] { ++reads; });
    for (int i = 0; i < 50; ++i) {
        home.folder("home/Documents/Code/node_modules/pkg/dep" + std::to_string(i));
        home.folder("home/Documents/Code/.git/objects/" + std::to_string(i));
    }
    home.folder("home/Documents/Code/Notes");
    ASSERT_TRUE(waitUntil([&] { return h.scheduler.pendingCount() == 1; }));
    h.scheduler.advance(FolderIndex::placesDebounceDelay);
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(holds(h.index().folders(), documents + "/Code/Notes"));
    EXPECT_EQ(h.index().folders().size(), before + 2);
}

// A folder read is merged on the work queue over the folders of the time it was asked for; a
// change of the index made before its result is taken in is kept, and the read is merged into it.
TEST_F(Index, AFolderReadTakenInAfterAnotherChangeKeepsBoth) {
    places({documents});
    h.start();
    ASSERT_TRUE(h.settle());
    const std::string taxes = documents + "/Taxes", made = documents + "/Clients/Acme/2025";
    home.folder("home/Documents/Clients/Acme/2025");
    {
        WorkBlock block(h.work());
        h.index().noteChangesOnDisk({{documents, {made}}});
        h.scheduler.advance(FolderIndex::placesDebounceDelay);
        // The read and its merge end on the work queue before the main thread sees the result.
        std::atomic<bool> done{false};
        h.work().post([&] { done = true; });
        block.release();
        while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    h.index().updateFolder(taxes, [](IndexedFolder& folder) { folder.profile += " lighthouse"; });
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(holds(h.index().folders(), made));
    EXPECT_NE(findFolder(h.index().folders(), taxes)->profile.find("lighthouse"), std::string::npos);
    EXPECT_TRUE(holds(h.index().foldersAZ(), made));
}

// Only a change of the mount table that concerns the places finds them again: a drive, or a mount
// at or inside a place; snap, container and desktop-session mounts do not.
TEST_F(Index, OnlyMountsThatConcernPlacesFindThePlacesAgain) {
    const std::string work = home.folder("home/Work");
    std::string table = "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n";
    h.mounts.set(table);
    places({documents, work});
    h.start();
    ASSERT_TRUE(h.settle());
    ASSERT_EQ(h.index().roots().size(), 2u);
    fs::remove_all(work);  // seen only when the places are found again

    struct Case {
        const char* what;
        std::string line;
        bool findsAgain;
    };
    const std::vector<Case> cases{
        {"a snap", "50 1 7:3 / /snap/core/123 ro - squashfs /dev/loop3 ro\n", false},
        {"a container", "51 1 0:50 / /var/lib/docker/overlay2/x/merged rw - overlay overlay rw\n",
         false},
        {"the desktop session", "52 1 0:51 / /run/user/0/gvfs rw - fuse.gvfsd-fuse gvfsd-fuse rw\n",
         false},
        {"a mount inside a place",
         "53 1 0:52 / " + documents + "/Shared rw - fuse.rclone remote: rw\n", true},
    };
    for (const Case& mount : cases) {
        ASSERT_EQ(h.index().roots().size(), 2u) << mount.what;
        table += mount.line;
        h.mounts.set(table);
        h.drives.fire();
        EXPECT_EQ(h.index().roots().size(), mount.findsAgain ? 1u : 2u) << mount.what;
    }
}

// When the cap cuts places short, Settings says so once, per place: what of it is indexed and
// what is left out; so does a search of the folder palette that finds nothing. The index itself
// is told without reading twenty thousand folders.
TEST_F(Index, PlacesTheCapCutsShortAreToldOnceInSettingsAndWhereASearchFindsNothing) {
    const std::string work = home.folder("home/Work");
    places({documents, work});
    AppController& c = h.start();
    ASSERT_TRUE(h.settle());
    EXPECT_FALSE(h.index().placeCutByCap(documents));
    int told = 0;
    QObject::connect(&h.index(), &FolderIndex::placesWatchingChanged, &c, [&] { ++told; });
    std::vector<IndexedFolder> full = h.index().folders().copies();
    for (std::size_t i = 0; i < IndexWork::folderCap; ++i) {
        IndexedFolder folder;
        folder.id = folder.path = documents + "/f" + std::to_string(i);
        folder.rootID = documents;
        folder.depth = 1;
        full.push_back(folder);
    }
    const auto inDocuments = std::count_if(full.begin(), full.end(), [&](const IndexedFolder& f) {
        return f.rootID == documents && f.depth >= 1;
    });
    h.index().setFolders(full);
    EXPECT_TRUE(h.index().placeCutByCap(documents));
    EXPECT_TRUE(h.index().placeCutByCap(work));
    EXPECT_EQ(told, 1);

    FoldersSectionModel settings;
    h.serve(settings);
    const QAbstractItemModel& rows = *settings.placeWatchProblems();
    ASSERT_EQ(rows.rowCount(), 1);
    EXPECT_EQ(roleValue(rows, 0, "path").toString(), "");
    EXPECT_EQ(roleValue(rows, 0, "problem").toString(),
              QStringLiteral("Wendix indexes and watches at most 20,000 folders. Documents: the "
                             "%1 folders nearest its top are indexed, deeper ones are left out. "
                             "Work: left out, no folder indexed.")
                  .arg(QLocale(QLocale::English).toString(static_cast<qlonglong>(inDocuments))));

    InboxScreenModel inbox;
    h.serve(inbox);
    FolderPaletteModel& palette = *inbox.palette();
    palette.setQuery(QStringLiteral("Garden"));
    EXPECT_EQ(palette.emptyTitle(), "No folder by that name.");
    EXPECT_EQ(palette.emptyDetail(),
              "Wendix indexes at most 20,000 folders, so deeper folders of Documents and all of "
              "Work are left out. Browse for it, or make a new one.");
}

TEST_F(Index, AReReadKeepsWhatWasLearnedAndCounted) {
    places({documents});
    h.start();
    ASSERT_TRUE(h.settle());
    const std::string acme = documents + "/Clients/Acme";
    IndexedFolder learned = *h.store().folder(acme);
    learned.profile += " . harbour invoices";
    h.store().upsertFolder(learned);
    h.store().recordFiling(acme, std::chrono::system_clock::now());
    h.store().setKeywords({"acme"}, acme);
    // A folder first seen now takes its count from the filing history.
    const std::string fresh = home.folder("home/Documents/Fresh");
    FilingEvent event{"E1", std::chrono::system_clock::now(), "a.pdf", fresh, "Fresh",
                      fresh + "/a.pdf", "/tmp/a.pdf", FilingAction::filed};
    h.store().appendEvent(event);

    h.index().reindex();
    ASSERT_TRUE(h.settle());
    const IndexedFolder kept = *findFolder(h.index().folders(), acme);
    EXPECT_NE(kept.profile.find(" . harbour invoices"), std::string::npos);
    EXPECT_EQ(kept.filedCount, 1);
    EXPECT_EQ(kept.keywords, std::vector<std::string>{"acme"});
    EXPECT_EQ(h.store().folder(acme)->profile, kept.profile);
    EXPECT_EQ(findFolder(h.index().folders(), fresh)->filedCount, 1);
    EXPECT_EQ(findFolder(h.index().folders(), documents + "/Taxes")->filedCount, 0);
}

TEST_F(Index, AChangeSwapsTheSnapshotSharingWhatItLeavesAndARankingOverTheOldOneStaysValid) {
    places({documents});
    h.start();
    ASSERT_TRUE(h.settle());
    const std::string taxes = documents + "/Taxes";
    const FolderIndexSnapshot::Shared before = h.index().snapshot();
    ASSERT_NE(before->find(taxes), nullptr);
    // The A–Z list holds the index's own folders, not copies.
    ASSERT_EQ(h.index().foldersAZ().size(), before->size());
    for (const SharedFolder& folder : h.index().foldersAZ())
        EXPECT_EQ(folder.get(), before->find(folder->id)) << folder->id;

    // A ranking over the index as it stands, as one under way on the work queue holds it.
    const LocalSuggester ranker(h.embedder, RankingWeights{}, h.clock);
    FileFeatures features;
    features.filename = "Taxes 2024.pdf";
    const std::vector<LocalSuggester::Explained> ranked =
        ranker.explain(features, std::nullopt, before->list());
    ASSERT_EQ(ranked.size(), before->size());

    h.index().updateFolder(taxes, [](IndexedFolder& folder) { folder.profile += " lighthouse"; });
    const FolderIndexSnapshot::Shared after = h.index().snapshot();
    ASSERT_NE(after, before);
    ASSERT_EQ(after->size(), before->size());
    EXPECT_NE(after->find(taxes)->profile.find("lighthouse"), std::string::npos);
    for (const IndexedFolder& folder : *before) {
        // Only the changed folder is new; every other one is the same object in both.
        if (folder.id == taxes) {
            EXPECT_NE(after->find(taxes), &folder);
        } else {
            EXPECT_EQ(after->find(folder.id), &folder) << folder.id;
        }
    }
    ASSERT_TRUE(h.settle());  // the A–Z list follows the change
    EXPECT_EQ(findFolder(h.index().foldersAZ(), taxes)->profile, after->find(taxes)->profile);

    // The old snapshot, held as the ranking's work holds it, keeps the folder as it was: the
    // ranking's entries still point at the folders it ranked, unchanged.
    for (const LocalSuggester::Explained& entry : ranked) {
        ASSERT_NE(entry.folder, nullptr);
        if (entry.folder->id == taxes) {
            EXPECT_EQ(entry.folder->profile.find("lighthouse"), std::string::npos);
        }
    }
}

// A change sorts into the A–Z list only what it changed; the list is the whole sort's all the same,
// of the index's own folders, also when a change comes before the list showed the one before it.
TEST_F(Index, TheAToZListFollowsEveryChangeAsAWholeSortWould) {
    home.folder("home/Documents/Clients/Beta");
    places({documents});
    h.start();
    ASSERT_TRUE(h.settle());
    const auto matchesWholeSort = [&] {
        std::vector<std::string> shown;
        for (const SharedFolder& folder : h.index().foldersAZ()) {
            EXPECT_EQ(folder.get(), h.index().folder(folder->id)) << folder->id;
            shown.push_back(folder->id);
        }
        std::vector<std::string> sorted;
        for (const SharedFolder& folder : FolderOrder::alphabetical(h.index().activeFolders()))
            sorted.push_back(folder->id);
        return shown == sorted;
    };
    ASSERT_TRUE(matchesWholeSort());

    // Folders renamed, made and removed on disk, read again as the place watcher asks.
    fs::rename(documents + "/Taxes", documents + "/Clients/Aardvark");
    fs::remove(documents + "/Clients/Beta");
    home.folder("home/Documents/Clients/Zulu");
    h.index().noteChangesOnDisk({{documents, {documents + "/Taxes", documents + "/Clients"}}});
    h.scheduler.advance(FolderIndex::placesDebounceDelay);
    ASSERT_TRUE(h.settle());
    ASSERT_TRUE(holds(h.index().foldersAZ(), documents + "/Clients/Aardvark"));
    EXPECT_FALSE(holds(h.index().foldersAZ(), documents + "/Taxes"));
    EXPECT_FALSE(holds(h.index().foldersAZ(), documents + "/Clients/Beta"));
    EXPECT_TRUE(matchesWholeSort());

    // Two changes, the second before the list shows the first.
    for (const char* word : {" lighthouse", " harbour"}) {
        h.index().updateFolder(documents + "/Clients/Zulu",
                               [&](IndexedFolder& folder) { folder.name = "A" + folder.name + word; });
    }
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(findFolder(h.index().foldersAZ(), documents + "/Clients/Zulu")->name,
              "AAZulu lighthouse harbour");
    EXPECT_TRUE(matchesWholeSort());
}

TEST_F(Index, AnIncompleteReadKeepsTheStoredRowsOfItsPlace) {
    const std::string work = home.folder("home/Work");
    home.folder("home/Work/Projects");
    places({documents, work});
    h.start();
    ASSERT_TRUE(h.settle());
    const std::string projects = work + "/Projects";
    IndexedFolder learned = *h.store().folder(projects);
    learned.profile += " . lighthouse";
    h.store().upsertFolder(learned);
    h.store().recordFiling(projects, std::chrono::system_clock::now());
    h.store().setKeywords({"beacon"}, projects);
    h.index().reindex();
    ASSERT_TRUE(h.settle());

    // The place cannot be listed when its read runs (here: it is gone for that moment).
    {
        WorkBlock block(h.work());
        h.index().reindex();
        fs::rename(work, work + "-away");
        block.release();
        ASSERT_TRUE(h.settle());
    }
    fs::rename(work + "-away", work);
    const auto stored = h.store().folder(projects);
    ASSERT_TRUE(stored.has_value());
    EXPECT_NE(stored->profile.find("lighthouse"), std::string::npos);
    EXPECT_EQ(stored->filedCount, 1);
    EXPECT_EQ(stored->keywords, std::vector<std::string>{"beacon"});
    EXPECT_TRUE(h.store().folder(work).has_value());
    EXPECT_TRUE(holds(h.index().folders(), projects));
    EXPECT_TRUE(holds(h.index().folders(), work));
    // The place that was read completely is as before.
    EXPECT_TRUE(holds(h.index().folders(), documents + "/Clients/Acme"));
}

TEST_F(Index, LearnedTermsSurviveAReReadAskedForRightAfterThem) {
    places({documents});
    h.start();
    ASSERT_TRUE(h.settle());
    const std::string taxes = documents + "/Taxes";
    for (const bool learnFirst : {true, false}) {
        const std::string terms = learnFirst ? "lighthouse" : "harbour";
        {
            WorkBlock block(h.work());
            if (learnFirst) h.index().storeLearnedTerms(taxes, terms);
            h.index().reindex();
            if (!learnFirst) h.index().storeLearnedTerms(taxes, terms);
            // Both jobs finish before the main thread sees either result.
            std::atomic<bool> done{false};
            h.work().post([&] { done = true; });
            block.release();
            while (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(h.settle());
        EXPECT_NE(findFolder(h.index().folders(), taxes)->profile.find(terms), std::string::npos) << terms;
        EXPECT_NE(h.store().folder(taxes)->profile.find(terms), std::string::npos) << terms;
    }
    // Both learning steps built on each other.
    EXPECT_NE(h.store().folder(taxes)->profile.find("lighthouse"), std::string::npos);
}

TEST_F(Index, ANewPlaceCarriesItsStoredLearnedTermsOver) {
    {
        h.make();
        h.preferences().set(Settings::onboardingDone, true);
        h.preferences().set(Settings::localFolderPaths, {documents});
    }
    h.start();
    ASSERT_TRUE(h.settle());
    const std::string taxes = documents + "/Taxes";
    h.index().storeLearnedTerms(taxes, "lighthouse");
    ASSERT_TRUE(h.settle());
    // The place is removed from the settings and added again: it is read as a new place.
    h.preferences().set(Settings::localFolderPaths, {});
    AppController& c = h.make();
    c.seedStartingPlaces();
    ASSERT_TRUE(h.settle());
    EXPECT_NE(h.store().folder(taxes)->profile.find("lighthouse"), std::string::npos);
    EXPECT_NE(findFolder(h.index().folders(), taxes)->profile.find("lighthouse"), std::string::npos);
}

TEST_F(Index, VectorsOfAnEarlierModelAreMadeAgainAtStartUpKeepingWhatWasLearned) {
    // A model with a sentence part: its vectors are 3 + Embedder::wordBuckets floats long.
    const WordVectorFixture vectors(
        {{"taxes", {1, 0, 0}}, {"acme", {0, 1, 0}}, {"lighthouse", {0, 0, 1}}}, {0.6f, 0.8f, 0});
    h.embedder = std::make_shared<Embedder>(vectors.open());
    ASSERT_TRUE(h.embedder->makesVectorsOfLength(3 + Embedder::wordBuckets));
    ASSERT_FALSE(h.embedder->makesVectorsOfLength(100));
    const std::string taxes = documents + "/Taxes";
    const std::string acme = documents + "/Clients/Acme";
    const std::string clients = documents + "/Clients";
    places({documents});
    const std::vector<float> earlier(100, 0.1f);
    {
        h.start();
        ASSERT_TRUE(h.settle());
        h.index().storeLearnedTerms(taxes, "lighthouse");
        ASSERT_TRUE(h.settle());
        // As an earlier build stored them: 100-float vectors; and a folder without any.
        Store& store = h.store();
        for (const std::string& id : {taxes, acme}) {
            IndexedFolder old = *store.folder(id);
            old.embedding = earlier;
            store.upsertFolder(old);
        }
        IndexedFolder bare = *store.folder(clients);
        bare.embedding.reset();
        store.upsertFolder(bare);
        store.recordFiling(taxes, h.clock->now());
        store.setKeywords({"ato"}, taxes);
    }
    const std::optional<std::vector<float>> untouched =
        h.store().folder(documents)->embedding;

    h.start();
    // Learning asked for meanwhile comes after the renewal and is kept.
    h.index().storeLearnedTerms(taxes, "acme");
    ASSERT_TRUE(h.settle());
    const IndexedFolder stored = *h.store().folder(taxes);
    EXPECT_NE(stored.profile.find("lighthouse"), std::string::npos);
    EXPECT_NE(stored.profile.find("acme"), std::string::npos);
    EXPECT_EQ(stored.embedding, h.embedder->embed(stored.profile));
    EXPECT_EQ(stored.filedCount, 1);
    EXPECT_EQ(stored.keywords, std::vector<std::string>{"ato"});
    const IndexedFolder renewed = *h.store().folder(acme);
    ASSERT_TRUE(renewed.embedding);
    EXPECT_NE(renewed.embedding, earlier);
    EXPECT_EQ(renewed.embedding, h.embedder->embed(renewed.profile));
    // Vectors of this model, and no vector at all, stay as they are.
    EXPECT_EQ(h.store().folder(documents)->embedding, untouched);
    EXPECT_FALSE(h.store().folder(clients)->embedding);
    // The index in memory has them too.
    EXPECT_EQ(findFolder(h.index().folders(), taxes)->embedding, stored.embedding);
    EXPECT_EQ(findFolder(h.index().folders(), acme)->embedding, renewed.embedding);
}

TEST_F(Index, PlacesComeFromDiscoveryCustomPlacesAndLocalPlacesOnce) {
    const std::string shared = home.folder("home/Shared");
    const std::string box = home.folder("home/BoxSync");
    {
        h.make();
        h.preferences().set(Settings::customCloudRoots, {{shared, "googleDrive"}, {box, "Dropbox"},
                                          {home.path("home/missing"), "box"}});
        h.preferences().set(Settings::localFolderPaths, {shared, documents, home.path("home/gone")});
    }
    h.start();
    ASSERT_EQ(h.index().roots().size(), 3u);
    EXPECT_EQ(h.index().roots()[0].id, shared);
    EXPECT_EQ(h.index().roots()[0].kind, CloudProviderKind::googleDrive);
    EXPECT_EQ(h.index().roots()[0].displayName, "Shared");
    EXPECT_EQ(h.index().roots()[1].kind, CloudProviderKind::other);  // "Dropbox" is not a raw value
    EXPECT_EQ(h.index().roots()[2].id, documents);
    EXPECT_EQ(h.index().roots()[2].kind, CloudProviderKind::local);
    EXPECT_TRUE(h.index().unpluggedPlaces().empty());  // a deleted folder is neither
}

TEST_F(Index, HiddenPlacesAreNeitherWatchedNorRead) {
    places({documents});
    h.table().setRootHidden(documents, true);
    h.start();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.index().placesWatcher(), nullptr);
    EXPECT_EQ(h.index().indexState().kind, FolderIndex::IndexStateKind::empty);
    EXPECT_TRUE(h.index().folders().empty());
    h.index().reindexPlaces({documents});
    ASSERT_TRUE(h.settle());
    EXPECT_TRUE(h.index().folders().empty());
}

TEST_F(Index, SeedingSkipsAPlaceStoredAlreadyAndAddsTheOther) {
    home.folder("home/Desktop/Drafts");
    AppController& c = h.make();
    h.preferences().set(Settings::localFolderPaths, {documents});
    c.seedStartingPlaces();
    ASSERT_TRUE(h.settle());
    EXPECT_EQ(h.preferences().get(Settings::localFolderPaths),
              (std::vector<std::string>{documents, home.path("home/Desktop")}));
    ASSERT_EQ(h.index().roots().size(), 1u);  // Documents was not in the list of places yet
    EXPECT_EQ(h.index().roots()[0].displayName, "Desktop");
    EXPECT_TRUE(holds(h.index().folders(), home.path("home/Desktop/Drafts")));
    EXPECT_FALSE(holds(h.index().folders(), documents + "/Taxes"));
}

}  // namespace
}  // namespace qv::TestSupport

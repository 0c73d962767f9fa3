// The work-queue side of the folder index on real folders and a real database: what a read of
// places or of changed folders stores and removes, and what the folder cap cuts short.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/TempTree.h"
#include "core/Unprivileged.h"
#include "places/IndexWork.h"
#include "storage/Database.h"
#include "storage/Store.h"
#include "text/Embedder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using TestSupport::TempTree;

class IndexWorkTest : public ::testing::Test {
protected:
    IndexWorkTest()
        : database(std::make_shared<Database>(data.path("index.sqlite"))),
          store(database),
          place(CloudRoot::make(CloudProviderKind::local, "P", disk.path("P"))) {}

    IndexWork::PlaceReadResult readPlace(const FolderIndexer::OnProgress& onProgress = nullptr) {
        IndexWork::PlaceRead read;
        read.places = {place};
        return IndexWork::readPlaces(read, embedder, *database, store, onProgress);
    }
    IndexWork::PlaceReadResult readFolders(std::vector<std::string> folders,
                                           std::size_t budget = IndexWork::folderCap) {
        IndexWork::FolderRead read;
        read.place = place;
        read.folders = std::move(folders);
        read.budget = budget;
        return IndexWork::readFolders(read, embedder, *database, store);
    }
    bool stored(const std::string& relative) {
        return store.folder(disk.path(relative)).has_value();
    }
    void learn(const std::string& relative, const std::string& terms) {
        IndexedFolder folder = *store.folder(disk.path(relative));
        folder.profile += " . " + terms;
        store.upsertFolder(folder);
    }
    bool knows(const std::string& relative, const std::string& terms) {
        const auto folder = store.folder(disk.path(relative));
        return folder && folder->profile.find(terms) != std::string::npos;
    }

    TempTree disk;
    TempTree data;
    Embedder embedder;  // no model: rows carry no vector
    std::shared_ptr<Database> database;
    Store store;
    CloudRoot place;
};

// A folder stored while its place is read (a new folder made from the application and filed
// into) is not the read's to remove; a folder gone before the read is removed.
TEST_F(IndexWorkTest, AFolderStoredWhileThePlaceIsReadIsKept) {
    for (const char* folder : {"P/Taxes", "P/Old"}) disk.folder(folder);
    readPlace();
    ASSERT_TRUE(stored("P/Old"));
    fs::remove(disk.path("P/Old"));

    const std::string made = disk.path("P/Brand New");
    const auto result = readPlace([&](const FolderIndexer::Progress&) {
        // Called when the walk has ended: the folder is made and stored behind it.
        if (fs::exists(made)) return;
        disk.folder("P/Brand New");
        IndexedFolder row;
        row.id = row.path = made;
        row.rootID = place.id;
        row.name = "Brand New";
        row.displayPath = "Brand New";
        row.depth = 1;
        row.profile = "Brand New. Brand New . lighthouse";
        store.upsertFolder(row);
    });
    EXPECT_TRUE(knows("P/Brand New", "lighthouse"));
    EXPECT_FALSE(result.removedIDs.contains(made));
    EXPECT_FALSE(stored("P/Old"));
    EXPECT_EQ(result.removedIDs, std::unordered_set<std::string>{disk.path("P/Old")});
    EXPECT_TRUE(stored("P/Taxes"));
}

// A folder that cannot be listed keeps its stored rows and what they learned; the rest of the
// place is read and pruned as usual.
TEST_F(IndexWorkTest, AFolderThatCannotBeListedKeepsItsStoredSubtree) {
    for (const char* folder : {"P/Open/X", "P/Locked/Inner/Deep", "P/Gone"}) disk.folder(folder);
    readPlace();
    learn("P/Locked/Inner", "harbour");
    fs::remove(disk.path("P/Gone"));
    fs::permissions(disk.root(), fs::perms(0755));
    fs::permissions(disk.path("P/Locked"), fs::perms::none);
    // The read runs as a user the locked folder refuses; the database stays writable to it.
    fs::permissions(data.root(), fs::perms::all);
    for (const auto& file : fs::directory_iterator(data.root()))
        fs::permissions(file.path(), fs::perms(0666));

    IndexWork::PlaceReadResult result;
    TestSupport::runUnprivileged([&] { result = readPlace(); });
    fs::permissions(disk.path("P/Locked"), fs::perms(0755));

    for (const char* kept :
         {"P/Locked", "P/Locked/Inner", "P/Locked/Inner/Deep", "P/Open", "P/Open/X"})
        EXPECT_TRUE(stored(kept)) << kept;
    EXPECT_TRUE(knows("P/Locked/Inner", "harbour"));
    EXPECT_FALSE(stored("P/Gone"));
    EXPECT_EQ(result.removedIDs, std::unordered_set<std::string>{disk.path("P/Gone")});
}

// Reading changed folders again reads and prunes below them only: a folder gone elsewhere in the
// place stays stored until its own change is read.
TEST_F(IndexWorkTest, ReadingFoldersAgainTouchesOnlyTheirSubtrees) {
    for (const char* folder : {"P/A/B", "P/C/D"}) disk.folder(folder);
    readPlace();
    learn("P/A/B", "harbour");
    disk.folder("P/A/B/New");
    fs::remove(disk.path("P/C/D"));

    auto result = readFolders({disk.path("P/A")});
    std::vector<std::string> ids;
    for (const IndexedFolder& row : result.rows) ids.push_back(row.id);
    EXPECT_THAT(ids, ::testing::UnorderedElementsAre(disk.path("P/A"), disk.path("P/A/B"),
                                                     disk.path("P/A/B/New")));
    EXPECT_TRUE(result.removedIDs.empty());
    EXPECT_TRUE(stored("P/A/B/New"));
    EXPECT_TRUE(knows("P/A/B", "harbour"));
    EXPECT_TRUE(stored("P/C/D"));

    result = readFolders({disk.path("P/C/D")});
    EXPECT_TRUE(result.rows.empty());
    EXPECT_EQ(result.removedIDs, std::unordered_set<std::string>{disk.path("P/C/D")});
    EXPECT_FALSE(stored("P/C/D"));
    EXPECT_TRUE(stored("P/C"));
}

// A read of changed folders keeps to its budget of rows, and one the budget cut short removes
// nothing.
TEST_F(IndexWorkTest, AFolderReadKeepsToItsBudget) {
    for (const char* folder : {"P/A/Old"}) disk.folder(folder);
    readPlace();
    fs::remove(disk.path("P/A/Old"));
    for (const char* folder : {"P/A/N1", "P/A/N2", "P/A/N3"}) disk.folder(folder);
    const auto result = readFolders({disk.path("P/A")}, 2);
    EXPECT_EQ(result.rows.size(), 2u);
    EXPECT_TRUE(result.removedIDs.empty());
    EXPECT_TRUE(stored("P/A/Old"));
}

// A read that writes many rows leaves the database's log empty behind it.
TEST_F(IndexWorkTest, ALargeReadLeavesNoLargeLog) {
    for (int i = 0; i < 40; ++i) {
        for (int j = 0; j < 30; ++j)
            disk.folder("P/f" + std::to_string(i) + "/g" + std::to_string(j));
    }
    const auto result = readPlace();
    ASSERT_GE(result.rows.size(), IndexWork::largeWrite);
    EXPECT_EQ(fs::file_size(data.path("index.sqlite-wal")), 0u);
    EXPECT_GT(fs::file_size(data.path("index.sqlite")), 100'000u);
}

TEST(PlacesCutByCap, ThePlaceWhereTheCountReachesTheCapAndEveryLaterOne) {
    const auto rows = [](const std::string& rootID, int below) {
        std::vector<IndexedFolder> made;
        IndexedFolder own;
        own.id = own.rootID = rootID;
        made.push_back(own);  // a place's own row (depth 0) does not count
        for (int i = 0; i < below; ++i) {
            IndexedFolder folder;
            folder.id = rootID + "/" + std::to_string(i);
            folder.rootID = rootID;
            folder.depth = 1;
            made.push_back(folder);
        }
        return made;
    };
    const auto place = [](const std::string& id) {
        return CloudRoot::make(CloudProviderKind::local, id, id);
    };
    std::vector<IndexedFolder> folders;
    for (const auto& [id, count] : std::vector<std::pair<std::string, int>>{
             {"/a", 3}, {"/b", 4}, {"/c", 0}, {"/hidden", 9}}) {
        const auto made = rows(id, count);
        folders.insert(folders.end(), made.begin(), made.end());
    }
    const std::vector<CloudRoot> enabled{place("/a"), place("/b"), place("/c")};
    struct Case {
        std::size_t cap;
        std::vector<IndexWork::CapCut> cut;
    };
    for (const Case& c : std::vector<Case>{
             {8, {}},
             {7, {{"/b", 4}, {"/c", 0}}},
             {5, {{"/b", 4}, {"/c", 0}}},
             {3, {{"/a", 3}, {"/b", 4}, {"/c", 0}}}}) {
        EXPECT_EQ(IndexWork::placesCutByCap(folders, enabled, c.cap), c.cut) << c.cap;
    }
}

}  // namespace
}  // namespace qv

// The folder indexer on generated folder trees.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "TempTree.h"
#include "Unprivileged.h"
#include "WordVectorFixture.h"
#include "model/LearnedTerms.h"
#include "places/FolderIndexer.h"
#include "text/Embedder.h"
#include "text/Tokenizer.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::TempTree;

// Sets the modification time of the item itself (links not followed), in seconds.
void setModified(const std::string& path, long seconds) {
    // The first entry is the access time and the second the modification time. utimensat sets the
    // two together, so both get the same value.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Keeps the order of the rows, so comparing the result also checks the order in which the walk
// produced them.
std::vector<std::string> ids(const std::vector<IndexedFolder>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.id);
    return out;
}

std::vector<std::string> names(const std::vector<IndexedFolder>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows) out.push_back(row.name);
    return out;
}

// Returns the first match by reference into the given vector, so the vector must be a variable
// that outlives the result and not a temporary. A missing name throws, which GoogleTest reports as
// a failure of the running test.
const IndexedFolder& rowNamed(const std::vector<IndexedFolder>& rows, const std::string& name) {
    const auto it =
        std::find_if(rows.begin(), rows.end(), [&](const auto& row) { return row.name == name; });
    if (it == rows.end()) throw std::runtime_error("no row named " + name);
    return *it;
}

// GoogleTest builds a new fixture for each test, so a test starts with its own folder tree and
// leaves nothing behind for the next.
class IndexerTest : public ::testing::Test {
protected:
    // The path is taken relative to the temporary tree and need not exist. Tests of missing places
    // rely on that.
    CloudRoot place(const std::string& relative, const std::string& name,
                    CloudProviderKind kind = CloudProviderKind::local) {
        return CloudRoot::make(kind, name, tree.path(relative));
    }
    // The third argument, 24, is the number of file names a profile may list. The cap limits the
    // rows of one whole run, not those of one place.
    FolderIndexer indexer(int maxDepth = 6, std::size_t cap = 20000) const {
        return FolderIndexer(embedder, maxDepth, 24, cap);
    }

    TempTree tree;
    Embedder embedder;  // no model: every embedding is absent
};

TEST_F(IndexerTest, ChainGivesRowsWithDepthsAndDisplayPathsButNoPlaceRow) {
    tree.folder("Docs/A/B/C");
    const CloudRoot docs = place("Docs", "Docs");
    const auto result = indexer().index({docs}, {});
    ASSERT_EQ(result.folders.size(), 3u);
    // Depth is counted from the place, whose own folder has no row here: A is at 1 and C at 3. The
    // display path likewise starts below the place and does not name it.
    const std::vector<std::pair<std::string, std::int64_t>> expected{
        {"A", 1}, {"A / B", 2}, {"A / B / C", 3}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const IndexedFolder& row = result.folders[i];
        EXPECT_EQ(row.displayPath, expected[i].first);
        EXPECT_EQ(row.depth, expected[i].second);
        EXPECT_EQ(row.rootID, docs.id);
        // The path serves as the id, which lets other tests compare rows by path.
        EXPECT_EQ(row.id, row.path);
        EXPECT_EQ(row.filedCount, 0);
        EXPECT_FALSE(row.lastFiledAt.has_value());
        EXPECT_FALSE(row.embedding.has_value());
    }
    EXPECT_EQ(result.folders[2].path, tree.path("Docs/A/B/C"));
    EXPECT_EQ(result.folders[2].name, "C");
    EXPECT_TRUE(result.isComplete(docs.id));
}

TEST_F(IndexerTest, WalkIsBreadthFirst) {
    for (const char* folder : {"P/X/X1/X11", "P/X/X2", "P/Y/Y1", "P/Z"}) tree.folder(folder);
    const auto rows = indexer().index({place("P", "P")}, {}).folders;
    // Three folders lie at depth 1 (X, Y, Z), three at depth 2 (X1, X2, Y1) and one at depth 3
    // (X11).
    ASSERT_EQ(rows.size(), 7u);
    std::vector<std::int64_t> depths;
    for (const auto& row : rows) depths.push_back(row.depth);
    // Depths that never fall along the list show that a level is finished before the next begins.
    // A walk that went deep first would put X11 before some folder of depth 1 or 2.
    EXPECT_TRUE(std::is_sorted(depths.begin(), depths.end())) << ::testing::PrintToString(depths);
    EXPECT_EQ(std::count(depths.begin(), depths.end(), 1), 3);
    EXPECT_EQ(rows.back().name, "X11");
}

TEST_F(IndexerTest, DepthLimitCountsFromTheStartingPoint) {
    tree.folder("P/A/B/C/D");
    const CloudRoot p = place("P", "P");
    // The limit is the number of levels read below the place, so 0 gives no rows and 2 stops at B.
    // A limit beyond the real depth changes nothing.
    const std::vector<std::pair<int, std::vector<std::string>>> cases{
        {0, {}}, {1, {"A"}}, {2, {"A", "B"}}, {6, {"A", "B", "C", "D"}}};
    for (const auto& [depth, expected] : cases) {
        EXPECT_EQ(names(indexer(depth).index({p}, {}).folders), expected) << "maxDepth " << depth;
    }
    // A scoped place reads its starting folder even at depth 0.
    const auto scoped = indexer(0).index({p}, {{p.id, {tree.path("P/A/B")}}}).folders;
    EXPECT_THAT(names(scoped), ElementsAre("B"));
    // The starting folder moves the limit but not the count: B is still two levels below the
    // place.
    EXPECT_EQ(scoped.front().depth, 2);
    // One level below B brings in C, and D is left out.
    EXPECT_THAT(names(indexer(1).index({p}, {{p.id, {tree.path("P/A/B")}}}).folders),
                ElementsAre("B", "C"));
}

TEST_F(IndexerTest, ScopesPickStartingFolders) {
    for (const char* folder : {"P/Projects/2024/Q1", "P/Projects/2023", "P/Other"})
        tree.folder(folder);
    tree.folder("Elsewhere/X");
    const CloudRoot p = place("P", "P");
    const auto rows = indexer().index({p}, {{p.id, {tree.path("P/Projects/2024")}}}).folders;
    // The starting folder gets a row itself, unlike the folder of a place. Its sibling 2023 and
    // the parent Projects are not read.
    ASSERT_THAT(names(rows), ElementsAre("2024", "Q1"));
    EXPECT_EQ(rows[0].depth, 2);
    EXPECT_EQ(rows[0].displayPath, "Projects / 2024");
    EXPECT_EQ(rows[1].displayPath, "Projects / 2024 / Q1");

    // Spellings of the same paths with extra slashes or dots read the same folders.
    const CloudRoot spelled =
        CloudRoot::make(CloudProviderKind::local, "P", tree.path("P/Other/../"));
    // The scope is looked up by the id of the place as spelled here, and the extra slash and dots
    // must not leak into the display path or the depth.
    const auto same =
        indexer().index({spelled}, {{spelled.id, {tree.path("P//Projects/./2024/")}}}).folders;
    ASSERT_THAT(names(same), ElementsAre("2024", "Q1"));
    EXPECT_EQ(same[0].displayPath, "Projects / 2024");
    EXPECT_EQ(same[0].depth, 2);

    // The place's own path and paths outside it are ignored; a place left without starting
    // points gives no rows.
    const auto ignored =
        indexer().index({p}, {{p.id, {tree.path("P"), tree.path("Elsewhere"), tree.path("PX")}}});
    // PX shares its first letters with P without lying inside it, so comparing the paths as plain
    // text would wrongly accept it. Having a scope list is what counts: when all its entries are
    // ignored, the place is not read in full instead.
    EXPECT_THAT(ignored.folders, IsEmpty());
    // Scopes of another place change nothing here.
    EXPECT_EQ(indexer().index({p}, {{"other", {tree.path("P/Other")}}}).folders.size(), 5u);
}

TEST_F(IndexerTest, OverlappingScopesGiveEachFolderOnce) {
    tree.folder("P/A/B/C/D");
    tree.folder("P/A/E");
    const CloudRoot p = place("P", "P");
    // The outer folder first, the inner one first, and the same folder three times, once with a
    // slash at the end. A, B, C, D and E must come out once in all three cases.
    const std::vector<std::vector<std::string>> scopeLists{
        {tree.path("P/A"), tree.path("P/A/B")},
        {tree.path("P/A/B"), tree.path("P/A")},
        {tree.path("P/A"), tree.path("P/A"), tree.path("P/A/")},
    };
    for (const auto& scopes : scopeLists) {
        const auto rows = indexer().index({p}, {{p.id, scopes}}).folders;
        const std::vector<std::string> found = ids(rows);
        const std::set<std::string> unique(found.begin(), found.end());
        EXPECT_EQ(found.size(), unique.size()) << ::testing::PrintToString(found);
        EXPECT_EQ(unique.size(), 5u) << ::testing::PrintToString(found);
    }
    // The deeper starting point still reads its own levels although the outer one reached it
    // with no levels left.
    const auto rows =
        indexer(1).index({p}, {{p.id, {tree.path("P/A"), tree.path("P/A/B/C")}}}).folders;
    // With one level below each starting point, P/A gives A, B and E, and P/A/B/C gives C and D.
    const std::vector<std::string> found = names(rows);
    EXPECT_EQ(std::set<std::string>(found.begin(), found.end()),
              (std::set<std::string>{"A", "B", "E", "C", "D"}));
    EXPECT_EQ(found.size(), 5u);
    EXPECT_EQ(rowNamed(rows, "D").displayPath, "A / B / C / D");
}

TEST_F(IndexerTest, FolderCapSpansPlacesAndStopsReading) {
    for (const char* folder : {"One/a", "One/b", "One/c", "One/d", "One/e", "Two/a", "Two/b",
                               "Two/c", "Two/d", "Two/e"}) {
        tree.folder(folder);
    }
    const CloudRoot one = place("One", "One");
    const CloudRoot two = place("Two", "Two");
    std::vector<FolderIndexer::Progress> reports;
    const auto result =
        indexer(6, 3).index({one, two}, {}, [&](const auto& p) { reports.push_back(p); });
    // The cap of 3 is used up by the first place, so none of the rows can belong to the second.
    ASSERT_EQ(result.folders.size(), 3u);
    for (const auto& row : result.folders) EXPECT_EQ(row.rootID, one.id);
    // The first place reports the three rows it kept. The second was never begun and sends no
    // report.
    EXPECT_THAT(reports, ElementsAre(FolderIndexer::Progress{"One", 3}));
    // The first place is cut short, the second never reached: both are cut by the cap.
    EXPECT_THAT(result.places,
                ElementsAre(FolderIndexer::PlaceReport{one.id, false, true, {}, true},
                            FolderIndexer::PlaceReport{two.id, false, true, {}, false}));

    // A cap the first place fills exactly leaves it complete; the second is not read.
    const auto exact = indexer(6, 5).index({one, two}, {});
    EXPECT_EQ(exact.folders.size(), 5u);
    EXPECT_TRUE(exact.isComplete(one.id));
    EXPECT_FALSE(exact.isComplete(two.id));

    // Five rows from the first place leave room for two of the second, which is therefore cut
    // short.
    const auto both = indexer(6, 7).index({one, two}, {});
    EXPECT_EQ(both.folders.size(), 7u);
    EXPECT_TRUE(both.isComplete(one.id));
    EXPECT_FALSE(both.isComplete(two.id));
}

TEST_F(IndexerTest, CapOnlyCutsWhenUnreadFoldersRemain) {
    // Folders beyond the depth limit do not make a place incomplete.
    tree.folder("P/a/deep");
    tree.folder("P/b/deep");
    const CloudRoot p = place("P", "P");
    // The cap of 2 is filled by a and b. Their subfolders are beyond the depth limit of 1 and
    // would not have been read anyway, so the cap has cut nothing off.
    const auto result = indexer(1, 2).index({p}, {});
    EXPECT_EQ(result.folders.size(), 2u);
    EXPECT_TRUE(result.isComplete(p.id));
}

// The folders of `tree` opened while `run` runs (an inotify watch on each folder sees it listed).
std::set<std::string> foldersOpened(const TempTree& tree, const std::function<void()>& run) {
    // Found first: looking for them opens them too.
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.root())) {
        if (entry.is_directory()) folders.push_back(entry.path().string());
    }
    // Non-blocking, so that the reading loop below ends when no events are left and does not wait
    // for more.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::map<int, std::string> watched;
    for (const std::string& folder : folders) {
        // A negative result means that the watch could not be set; such a folder is left out and
        // would not show up as opened.
        const int wd = ::inotify_add_watch(fd, folder.c_str(), IN_OPEN | IN_ONLYDIR);
        if (wd >= 0) watched[wd] = folder;
    }
    // The watches have to be in place before this, as inotify reports only what happens after a
    // watch is added.
    run();
    std::set<std::string> opened;
    // The events are read in place through a cast, so the buffer needs the alignment of the event
    // type.
    alignas(inotify_event) char buffer[64 * 1024];
    // One read can return several events. With the queue empty it returns -1, which ends the loop.
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // A watch on a folder reports the folder's own opening without a name.
            if (event->len == 0 && watched.contains(event->wd)) opened.insert(watched[event->wd]);
            // Records vary in length: the fixed header is followed by len bytes of name, and the
            // next event starts after both.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(fd);
    return opened;
}

// Once the cap is reached the walk queues no more folders: beyond the rows it keeps it lists
// nothing, however far ahead it reads.
TEST_F(IndexerTest, TheCapStopsTheWalk) {
    // Forty folders with two levels below each give the walk far more to read than the five rows
    // it may keep.
    for (int i = 0; i < 40; ++i) tree.folder("P/f" + std::to_string(i) + "/inner/deeper");
    const CloudRoot p = place("P", "P");
    FolderIndexer::Result result;
    const std::set<std::string> opened =
        foldersOpened(tree, [&] { result = indexer(6, 5).index({p}, {}); });
    ASSERT_EQ(result.folders.size(), 5u);
    EXPECT_TRUE(result.places.front().cutByCap);
    EXPECT_FALSE(result.isComplete(p.id));
    // What may be opened is the place itself and the folders that got a row. The sets must be
    // equal, so a kept folder has to be opened too, and a listing of any other folder fails the
    // test.
    std::set<std::string> read{p.path};
    for (const IndexedFolder& row : result.folders) read.insert(row.path);
    EXPECT_EQ(opened, read);
}

// A folder that cannot be listed leaves the place incomplete and is named, so the rows stored
// below it are kept; a folder that vanished is no failure.
TEST_F(IndexerTest, AFolderThatCannotBeListedIsNamedAndMakesThePlaceIncomplete) {
    for (const char* folder : {"P/Open/Inner", "P/Locked/Inner", "Q/Fine"}) tree.folder(folder);
    // The read below runs as another user, who can reach the places only if the folders above them
    // allow it.
    std::filesystem::permissions(tree.root(), std::filesystem::perms(0755));
    for (const char* folder : {"P", "P/Open", "P/Open/Inner", "Q", "Q/Fine"})
        std::filesystem::permissions(tree.path(folder), std::filesystem::perms(0755));
    // With no permissions at all the folder can still be seen from its parent, but its contents
    // cannot be listed.
    std::filesystem::permissions(tree.path("P/Locked"), std::filesystem::perms::none);
    const CloudRoot p = place("P", "P");
    const CloudRoot q = place("Q", "Q");
    FolderIndexer::Result result;
    // Permission bits do not hold back a privileged user, so the lock would have no effect if the
    // tests ran as root.
    TestSupport::runUnprivileged([&] { result = indexer().index({p, q}, {}); });
    // Access is given back so that the temporary tree can be removed at the end.
    std::filesystem::permissions(tree.path("P/Locked"), std::filesystem::perms(0755));
    // Locked has no row of its own and is merely named in the report. The second place stays
    // complete, so the failure counts against its own place alone.
    EXPECT_THAT(names(result.folders), ElementsAre("Open", "Inner", "Fine"));
    EXPECT_THAT(
        result.places,
        ElementsAre(FolderIndexer::PlaceReport{p.id, false, false, {tree.path("P/Locked")}, true},
                    FolderIndexer::PlaceReport{q.id, true, false, {}, true}));
}

// Reading folders of a place again reads them and what lies below them, within the place's depth
// limit, and nothing the index would skip; a folder that is gone gives nothing, one that cannot be
// listed is named.
TEST_F(IndexerTest, ReadingFoldersAgainReadsOnlyTheirSubtrees) {
    for (const char* folder : {"P/A/B/C/D", "P/A/Sibling", "P/Other/X", "P/node_modules/pkg",
                               "P/.hidden/y", "P/Locked/z"})
        tree.folder(folder);
    std::filesystem::permissions(tree.root(), std::filesystem::perms(0755));
    for (const char* folder : {"P", "P/A", "P/A/B", "P/A/B/C", "P/A/B/C/D", "P/A/Sibling"})
        std::filesystem::permissions(tree.path(folder), std::filesystem::perms(0755));
    std::filesystem::permissions(tree.path("P/Locked"), std::filesystem::perms::none);
    const CloudRoot p = place("P", "P");
    FolderIndexer::Result result;
    TestSupport::runUnprivileged([&] {
        // Of the six paths only P/A/B gives rows. Gone and the one ending in E do not exist,
        // node_modules and .hidden are skipped together with what lies below them, and Locked is
        // named as not listed.
        result = indexer(3).indexFolders(
            p,
            {tree.path("P/A/B"), tree.path("P/Gone"), tree.path("P/node_modules/pkg"),
             tree.path("P/.hidden/y"), tree.path("P/Locked"), tree.path("P/A/B/C/D/E")},
            20000);
    });
    std::filesystem::permissions(tree.path("P/Locked"), std::filesystem::perms(0755));
    // Here the limit of 3 counts from the place and not from the folder asked for: B is at depth 2
    // and C at 3, so D is left out. A scoped index, in contrast, counts from its starting folder.
    ASSERT_THAT(names(result.folders), ElementsAre("B", "C"));
    EXPECT_EQ(result.folders[0].depth, 2);
    EXPECT_EQ(result.folders[0].displayPath, "A / B");
    EXPECT_EQ(result.folders[1].displayPath, "A / B / C");
    EXPECT_THAT(result.places, ElementsAre(FolderIndexer::PlaceReport{
                                   p.id, false, false, {tree.path("P/Locked")}, true}));

    // The budget bounds the rows; a place that is gone is not listed.
    const auto bounded = indexer().indexFolders(p, {tree.path("P/A")}, 2);
    // A and the four folders below it would make five rows, and the budget allows two. The folder
    // asked for comes first.
    ASSERT_EQ(bounded.folders.size(), 2u);
    EXPECT_EQ(bounded.folders.front().name, "A");
    EXPECT_TRUE(bounded.places.front().cutByCap);
    const CloudRoot gone = place("Unplugged", "Stick");
    EXPECT_FALSE(
        indexer().indexFolders(gone, {tree.path("Unplugged/A")}, 10).places.front().listed);
}

// A folder renamed in an index at its cap: the changed folders are its old name (gone) and its
// new one, with a budget of the one row the old name held. The old name takes nothing of the
// budget, whichever of the two comes first, and the read is whole (so the old row is removed).
TEST_F(IndexerTest, AGoneFolderTakesNothingOfTheBudget) {
    const CloudRoot p = place("P", "P");
    // The rename runs in both directions, so the result cannot depend on which of the two names
    // sorts first.
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {"P/Work/Invoices", "P/Work/Invoices renamed"},
             {"P/Work/Invoices renamed", "P/Work/Invoices"}}) {
        for (const bool goneFirst : {true, false}) {
            SCOPED_TRACE(from + " -> " + to + (goneFirst ? ", the old name first" : ""));
            // Clears what the previous pass created, so that only the new name exists on disk.
            std::filesystem::remove_all(tree.path("P/Work"));
            tree.folder(to);
            const std::vector<std::string> changed =
                goneFirst ? std::vector{tree.path(from), tree.path(to)}
                          : std::vector{tree.path(to), tree.path(from)};
            // The budget is a single row. If the missing folder used it up, the new name would be
            // left out.
            const auto read = indexer().indexFolders(p, changed, 1);
            EXPECT_THAT(ids(read.folders), ElementsAre(tree.path(to)));
            EXPECT_FALSE(read.places.front().cutByCap);
            EXPECT_TRUE(read.places.front().complete);
        }
    }
    // Folders beyond the budget are still left out, and the read says so.
    tree.folder("P/Work/Invoices/2024");
    tree.folder("P/Work/Invoices/2025");
    const auto bounded =
        indexer().indexFolders(p, {tree.path("P/Work/Gone"), tree.path("P/Work/Invoices")}, 2);
    EXPECT_EQ(bounded.folders.size(), 2u);
    EXPECT_TRUE(bounded.places.front().cutByCap);
}

TEST_F(IndexerTest, ProgressEveryFiftyRowsAndAtTheEnd) {
    // A report comes after each 50 rows and one more when the place is finished. With 100 folders
    // the last two reports are therefore equal, and an empty place sends a single report of 0.
    for (const auto& [count, expected] : std::vector<std::pair<int, std::vector<std::int64_t>>>{
             {120, {50, 100, 120}}, {100, {50, 100, 100}}, {0, {0}}}) {
        TempTree local;
        local.folder("P");
        for (int i = 0; i < count; ++i) local.folder("P/f" + std::to_string(i));
        std::vector<std::int64_t> seen;
        const auto result =
            FolderIndexer(embedder, 6, 24, 20000)
                .index({CloudRoot::make(CloudProviderKind::local, "Mine", local.path("P"))}, {},
                       [&](const auto& progress) {
                           EXPECT_EQ(progress.rootName, "Mine");
                           seen.push_back(progress.foldersFound);
                       });
        EXPECT_EQ(seen, expected) << count << " folders";
    }
    // Reports belong to places, so a run without places makes no call at all.
    EXPECT_THAT(
        indexer().index({}, {}, [](const auto&) { FAIL() << "no places, no reports"; }).folders,
        IsEmpty());
}

TEST_F(IndexerTest, NoiseAndHiddenFoldersAreNeitherIndexedNorEntered) {
    // LIBRARY stands beside Library to show that letter case does not matter for skipped names.
    // The subfolders show that a skipped folder is not entered either.
    for (const char* folder : {"P/node_modules/pkg", "P/Library/Caches", "P/LIBRARY/x",
                               "P/__pycache__/y", "P/.git/objects", "P/.cache/z", "P/Keep/Inner"}) {
        tree.folder(folder);
    }
    tree.file("P/Keep/.hidden.pdf");
    tree.file("P/Keep/visible.pdf");
    const auto rows = indexer().index({place("P", "P")}, {}).folders;
    EXPECT_THAT(names(rows), ElementsAre("Keep", "Inner"));
    // The hidden file is neither counted nor named in the profile.
    EXPECT_EQ(rows[0].fileCount, 1);
    EXPECT_EQ(rows[0].profile, "Keep. Keep. Contains: visible");
}

TEST_F(IndexerTest, PackagesAndLinksCountAsFiles) {
    tree.folder("Target/Inside");
    tree.folder("P/F/Tool.app/Contents");
    tree.folder("P/F/Photos.PKG/Inside");
    // The target lies outside the place, so following the link would bring in a folder that does
    // not belong to it.
    std::filesystem::create_directory_symlink(tree.path("Target"), tree.path("P/F/LinkToFolder"));
    tree.file("P/F/plain.txt");
    // The dates are set after everything has been created, since adding something to a folder
    // renews its date.
    setModified(tree.path("P/F/plain.txt"), 1000);
    setModified(tree.path("P/F/Tool.app"), 3000);
    setModified(tree.path("P/F/LinkToFolder"), 2000);
    setModified(tree.path("P/F/Photos.PKG"), 500);
    const auto rows = indexer().index({place("P", "P")}, {}).folders;
    ASSERT_THAT(names(rows), ElementsAre("F"));
    // The text file, the two packages and the link make four. The ending .PKG is recognised in
    // capitals as well.
    EXPECT_EQ(rows[0].fileCount, 4);
    // Newest first, by each item's own date.
    EXPECT_EQ(rows[0].profile, "F. F. Contains: Tool, Link To Folder, plain, Photos");
}

TEST_F(IndexerTest, ProfileTexts) {
    tree.file("Docs/Finance/Taxes/TaxReturn2023_final.pdf");
    tree.file("Docs/Finance/Taxes/receipt.jpg");
    setModified(tree.path("Docs/Finance/Taxes/TaxReturn2023_final.pdf"), 2000);
    setModified(tree.path("Docs/Finance/Taxes/receipt.jpg"), 1000);
    tree.folder("Docs/Archive/Old");
    // Equal dates: ascending name order; a name without extension whole; punctuation only left out.
    for (const char* name : {"b.pdf", "a.pdf", "README", "---.txt", "C.pdf"}) {
        tree.file(std::string("Docs/Same/") + name);
        setModified(tree.path(std::string("Docs/Same/") + name), 5000);
    }
    const auto rows = indexer().index({place("Docs", "Documents")}, {}).folders;
    // A profile is the folder's name, then its path below the place, then its files from the
    // newest on. File names lose their extension and are split into words, so TaxReturn2023_final
    // becomes "Tax Return 2023 final".
    EXPECT_EQ(rowNamed(rows, "Taxes").profile,
              "Taxes. Finance Taxes. Contains: Tax Return 2023 final, receipt");
    EXPECT_EQ(rowNamed(rows, "Old").profile, "Old. Archive Old");
    // Capitals sort before small letters, so C and README come before a and b. The name made of
    // dashes has no words to show and is left out here, but the file still counts among the five.
    EXPECT_EQ(rowNamed(rows, "Same").profile, "Same. Same. Contains: C, README, a, b");
    EXPECT_EQ(rowNamed(rows, "Same").fileCount, 5);
}

TEST_F(IndexerTest, EqualDatesOrderNamesByCanonicalForm) {
    // "\u00e9" written decomposed sorts as the composed letter, after "f", not as a plain "e".
    for (const char* name : {"e\u0301z.pdf", "f.pdf"}) {
        tree.file(std::string("P/Accents/") + name);
        setModified(tree.path(std::string("P/Accents/") + name), 5000);
    }
    const auto rows = indexer().index({place("P", "P")}, {}).folders;
    ASSERT_EQ(rows.size(), 1u);
    // The expected name goes through the same humanize() call, so the check is about the order and
    // not about how the accent is spelled in the result.
    EXPECT_EQ(rows[0].profile, "Accents. Accents. Contains: f, " + Tokenizer::humanize("e\u0301z"));
}

TEST_F(IndexerTest, ProfileListsTheTwentyFourNewestOfThirty) {
    for (int i = 0; i < 30; ++i) {
        // Starting at 100 keeps all the numbers at three digits. Dates rise with the number, so
        // file129 is the newest.
        const std::string file = "P/Many/file" + std::to_string(100 + i) + ".pdf";
        tree.file(file);
        setModified(tree.path(file), 1000 + i);
    }
    const auto rows = indexer().index({place("P", "P")}, {}).folders;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].fileCount, 30);
    std::string expected = "Many. Many. Contains: ";
    // From 29 down to 6 is 24 files, file129 to file106. The last one gets no comma after it.
    for (int i = 29; i >= 6; --i)
        expected += "file " + std::to_string(100 + i) + (i > 6 ? ", " : "");
    EXPECT_EQ(rows[0].profile, expected);
}

TEST_F(IndexerTest, SampleFilenamesBoundsTheFilesLooked) {
    for (const char* name : {"x.pdf", "y.pdf", "z.pdf"}) tree.file(std::string("P/F/") + name);
    const auto rows = FolderIndexer(embedder, 6, 2, 100).index({place("P", "P")}, {}).folders;
    ASSERT_EQ(rows.size(), 1u);
    // The limit of 2 applies to the names in the profile. All three files are still counted.
    EXPECT_EQ(rows[0].fileCount, 3);
    // The dates are not set here, so which two names appear is left open. The 16 characters are
    // the fixed beginning, and a single comma stands for two names.
    EXPECT_EQ(rows[0].profile.substr(0, 16), "F. F. Contains: ");
    EXPECT_EQ(std::count(rows[0].profile.begin(), rows[0].profile.end(), ','), 1);
}

TEST_F(IndexerTest, PlaceFolderRow) {
    tree.file("Docs/a.pdf");
    tree.folder("Docs/Sub");
    const CloudRoot docs = place("Docs", "Documents");
    const IndexedFolder row = indexer().placeFolder(docs);
    EXPECT_EQ(row.id, docs.path);
    EXPECT_EQ(row.path, docs.path);
    EXPECT_EQ(row.rootID, docs.id);
    // The name comes from the place as the user sees it and not from its folder, which is called
    // Docs.
    EXPECT_EQ(row.name, "Documents");
    EXPECT_EQ(row.displayPath, "Documents");
    EXPECT_EQ(row.depth, 0);
    // The subfolder Sub does not count as a file.
    EXPECT_EQ(row.fileCount, 1);
    EXPECT_EQ(row.profile, "Documents. Documents. Contains: a");

    // A place that cannot be found still gets a row, with no files and no "Contains" part, and no
    // error is raised.
    const IndexedFolder missing = indexer().placeFolder(place("Gone", "Gone"));
    EXPECT_EQ(missing.fileCount, 0);
    EXPECT_EQ(missing.profile, "Gone. Gone");
}

TEST_F(IndexerTest, UnreadablePlacesAreReportedIncomplete) {
    tree.folder("P/A");
    const CloudRoot p = place("P", "P");
    const CloudRoot gone = place("Unplugged", "Stick");
    std::vector<FolderIndexer::Progress> reports;
    const auto result =
        indexer().index({gone, p}, {}, [&](const auto& r) { reports.push_back(r); });
    // The missing place comes first and does not stop the next one from being read.
    EXPECT_THAT(names(result.folders), ElementsAre("A"));
    EXPECT_THAT(result.places,
                ElementsAre(FolderIndexer::PlaceReport{gone.id, false, false, {}, false},
                            FolderIndexer::PlaceReport{p.id, true, false, {}, true}));
    // A place that cannot be read still reports once, with 0 folders.
    EXPECT_THAT(reports,
                ElementsAre(FolderIndexer::Progress{"Stick", 0}, FolderIndexer::Progress{"P", 1}));

    // A scoped place on a missing folder is not complete either, nor is one that is a file.
    EXPECT_FALSE(
        indexer().index({gone}, {{gone.id, {tree.path("Unplugged/A")}}}).isComplete(gone.id));
    tree.file("AFile");
    const CloudRoot file = place("AFile", "AFile");
    EXPECT_FALSE(indexer().index({file}, {}).isComplete(file.id));
    // An empty but readable place is complete: it truly holds no folders.
    tree.folder("Empty");
    const CloudRoot empty = place("Empty", "Empty");
    // Rows stored for a place may be removed when a complete read no longer finds them, so an
    // empty place must be told apart from one that could not be read.
    EXPECT_TRUE(indexer().index({empty}, {}).isComplete(empty.id));
    EXPECT_TRUE(indexer().index({p}, {{p.id, {tree.path("P/A")}}}).isComplete(p.id));
}

TEST_F(IndexerTest, IndexedTextNeverHoldsTheLearnedSeparator) {
    const std::vector<std::string> awkward{"Notes ",        "a . b",   "Ends .", "x . . y",
                                           "Spaced  . out", " . lead", "ok.fine"};
    // The subfolder's name ends in a blank, so the awkward spacing is tested one level down as
    // well, where it becomes part of a longer path.
    for (const std::string& name : awkward) tree.file("P/" + name + "/inner " + "/file.pdf");
    const CloudRoot p = place("P", "My . Place ");
    FolderIndexer folders = indexer();
    std::vector<IndexedFolder> rows = folders.index({p}, {}).folders;
    rows.push_back(folders.placeFolder(p));
    // Two rows for each awkward name, its own and that of its subfolder, and the place's row added
    // above: 2 * 7 + 1 = 15.
    ASSERT_EQ(rows.size(), 2 * awkward.size() + 1);
    for (const IndexedFolder& row : rows) {
        SCOPED_TRACE(row.profile);
        // Learned words are stored in the same text behind this separator. If the indexed part
        // contained it, a folder's own name would be mistaken for something learned.
        EXPECT_EQ(row.profile.find(LearnedTerms::separator), std::string::npos);
        EXPECT_FALSE(row.profile.ends_with(" ."));
        // Adding words and splitting the text again must give back both halves unchanged.
        const std::string learnedOnce = LearnedTerms::adding("invoice acme", row.profile);
        EXPECT_EQ(LearnedTerms::indexed(learnedOnce), row.profile);
        EXPECT_EQ(LearnedTerms::learned(learnedOnce), "invoice acme");
    }
    // The words stay; only the blank before the full stop goes.
    EXPECT_EQ(rowNamed(rows, "Notes ").profile, "Notes. Notes ");
    EXPECT_EQ(rowNamed(rows, "a . b").profile, "a. b. a. b");
    // In the first half the full stop that ends the name is followed by another one and not by a
    // blank, so it is no separator and its blank may stay. At the very end of the text the blank
    // before it is removed.
    EXPECT_EQ(rowNamed(rows, "Ends .").profile, "Ends .. Ends.");
    EXPECT_EQ(rowNamed(rows, "ok.fine").profile, "ok.fine. ok.fine");
    // The row of the place was added last. Its name goes through the same treatment as the folder
    // names.
    EXPECT_EQ(rows.back().profile, "My. Place. My. Place ");
}

TEST(IndexerEmbeddingTest, RowsCarryTheVectorOfTheirProfile) {
    // Only these two words have vectors, so a profile made of other words has nothing to build an
    // embedding from.
    TestSupport::WordVectorFixture vectors({{"taxes", {1.0F, 0.0F}}, {"receipt", {0.0F, 1.0F}}},
                                           {});
    // With the sentence model off, the result rests on the word vectors above alone.
    const Embedder embedder(vectors.open(), Embedder::SentenceModel::off);
    TempTree tree;
    tree.file("P/Taxes/receipt.pdf");
    tree.folder("P/Zzz");
    const auto rows =
        FolderIndexer(embedder, 6, 24, 100)
            .index({CloudRoot::make(CloudProviderKind::dropbox, "P", tree.path("P"))}, {})
            .folders;
    const IndexedFolder& taxes = rowNamed(rows, "Taxes");
    ASSERT_TRUE(taxes.embedding.has_value());
    // Embedding the stored profile again must give the stored vector, which shows that it was made
    // from this exact text.
    EXPECT_EQ(taxes.embedding, embedder.embed(taxes.profile));
    EXPECT_FALSE(rowNamed(rows, "Zzz").embedding.has_value());
}

}  // namespace
}  // namespace qv

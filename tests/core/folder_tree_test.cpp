/*
 * These tests cover the in-memory handling of folder lists: rolling counts up a tree, putting
 * folders in order, and working on path strings. Folders are plain rows built by small helpers,
 * and no disk is touched, so the paths need not exist. A FolderTree is built once from a flat list
 * and then asked for totals, children and sorted copies. The tests for incremental ordering take a
 * full sort as the yardstick: reusing or patching an earlier order must give the same result as
 * sorting afresh.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <unordered_set>

#include "core/FolderRows.h"
#include "places/FolderOrder.h"
#include "places/FolderPaths.h"
#include "places/FolderTree.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::fixedNow;
using TestSupport::folderRow;
using TestSupport::namesOf;

// The path serves as id and display path as well, and the name is what follows the last slash:
// "/p/A/B" gives "B", while "/" gives an empty name. Counts are the folder's own, before any
// roll-up.
IndexedFolder treeFolder(const std::string& path, std::int64_t depth, std::int64_t filed,
                         std::int64_t files, std::optional<TimePoint> lastFiled = std::nullopt) {
    IndexedFolder folder = folderRow(path, path.substr(path.rfind('/') + 1), path);
    folder.depth = depth;
    folder.filedCount = filed;
    folder.fileCount = files;
    folder.lastFiledAt = lastFiled;
    return folder;
}

// Asking about a folder the tree was not given is allowed and yields zero totals rather than an
// error.
TEST(FolderTree, EmptyTree) {
    const FolderTree tree({});
    const IndexedFolder a = treeFolder("/p/A", 1, 0, 0);
    EXPECT_THAT(tree.children("/p"), IsEmpty());
    EXPECT_EQ(tree.totals(a), FolderTree::Totals{});
    EXPECT_FALSE(tree.isWorthShowing(a));
    EXPECT_FALSE(tree.hasChildren(a));
}

TEST(FolderTree, RollsTotalsUpEveryLevel) {
    const TimePoint early = fixedNow() - 48h;
    const TimePoint late = fixedNow() - 1h;
    const IndexedFolder a = treeFolder("/p/A", 1, 2, 3, early);
    const IndexedFolder b = treeFolder("/p/A/B", 2, 1, 4, late);
    const IndexedFolder c = treeFolder("/p/A/B/C", 3, 0, 1);
    const IndexedFolder d = treeFolder("/p/A/B/C/D", 4, 5, 0);
    const IndexedFolder empty = treeFolder("/p/E", 1, 0, 0);
    // Input order is not depth order: the roll-up must not depend on it.
    const FolderTree tree({d, a, empty, c, b});

    // Filed counts add up as 2+1+0+5 and file counts as 3+4+1+0, both 8. The date is the newest
    // one in the subtree, here that of B.
    EXPECT_EQ(tree.totals(a), (FolderTree::Totals{8, 8, late}));
    EXPECT_EQ(tree.totals(b), (FolderTree::Totals{6, 5, late}));
    EXPECT_EQ(tree.totals(d), (FolderTree::Totals{5, 0, std::nullopt}));
    // D holds no documents now, but five were filed there, and that alone makes it worth showing.
    EXPECT_TRUE(tree.isWorthShowing(d));
    EXPECT_FALSE(tree.isWorthShowing(empty));
    // A folder not in the list: the sums of its listed folders directly inside it, no further.
    const IndexedFolder place = treeFolder("/p", 0, 0, 0);
    // The sums come from the rolled-up totals of A and E, so B, C and D are included through A and
    // not added again.
    EXPECT_EQ(tree.totals(place), (FolderTree::Totals{8, 8, late}));
    // No listed folder has "/" as its direct parent, and "/p" is not in the list to pass its sums
    // on, so the result is zero.
    EXPECT_EQ(tree.totals(treeFolder("/", 0, 0, 0)), FolderTree::Totals{});
}

// A lone E9 or E8 byte is not valid UTF-8. Decoding paths with a replacement character would make
// the two equal and merge their counts, so paths must be compared as raw bytes.
TEST(FolderTree, RawNamesThatAreNotUtf8StayApart) {
    const IndexedFolder e9 = treeFolder("/p/\xE9", 1, 2, 0);
    const IndexedFolder e8 = treeFolder("/p/\xE8", 1, 0, 3);
    const IndexedFolder below = treeFolder("/p/\xE9/A", 2, 1, 0);
    const FolderTree tree({e9, e8, below});
    EXPECT_EQ(tree.totals(e9), (FolderTree::Totals{3, 0, std::nullopt}));
    EXPECT_EQ(tree.totals(e8), (FolderTree::Totals{0, 3, std::nullopt}));
    EXPECT_THAT(tree.children("/p/\xE8"), IsEmpty());
}

// A has no counts of its own, so the answer has to rest on the rolled-up totals, not on the
// folder's own fields.
TEST(FolderTree, EmptyFolderWithADocumentBelowIsWorthShowing) {
    const IndexedFolder a = treeFolder("/p/A", 1, 0, 0);
    const IndexedFolder b = treeFolder("/p/A/B", 2, 0, 1);
    EXPECT_TRUE(FolderTree({a, b}).isWorthShowing(a));
}

// The parent of "/" is "/" itself, so a roll-up that adds each folder to its parent would add the
// root to itself. The right sums are 2+1 filed and 3+1 files.
TEST(FolderTree, RootFolderIsNotCountedTwice) {
    const IndexedFolder root = treeFolder("/", 0, 2, 3);
    const IndexedFolder child = treeFolder("/A", 1, 1, 1);
    const FolderTree tree({root, child});
    EXPECT_EQ(tree.totals(root), (FolderTree::Totals{3, 4, std::nullopt}));
    EXPECT_EQ(FolderTree::parentPath(root), "/");
}

// The trail climbs from the folder to its listed parents and returns them outermost first,
// whatever the input order. Since "/" is its own parent, the climb has to end there or it would
// never finish.
TEST(FolderTree, TrailStopsWhenAParentRepeats) {
    const IndexedFolder root = treeFolder("/", 0, 0, 0);
    const IndexedFolder a = treeFolder("/A", 1, 0, 0);
    const IndexedFolder b = treeFolder("/A/B", 2, 0, 0);
    const IndexedFolder c = treeFolder("/A/B/C", 3, 0, 0);
    std::vector<std::string> paths;
    for (const auto& f : FolderTree::trail(c, {c, root, b, a})) paths.push_back(f.path);
    EXPECT_THAT(paths, ElementsAre("/", "/A", "/A/B", "/A/B/C"));
    paths.clear();
    for (const auto& f : FolderTree::trail(root, {root})) paths.push_back(f.path);
    EXPECT_THAT(paths, ElementsAre("/"));
    paths.clear();
    // A gap in the listed ancestors ends the chain; the first listed copy of a path is taken.
    IndexedFolder otherB = b;
    otherB.name = "second copy";
    // The folder asked about need not be listed: it still closes the chain. With /A absent the
    // climb stops at /A/B, so the root is not reached even though it is listed.
    const auto chain = FolderTree::trail(c, {otherB, b, root});
    ASSERT_EQ(chain.size(), 2u);
    EXPECT_EQ(chain[0].name, "second copy");
}

TEST(FolderTree, ChildrenInInputOrder) {
    const IndexedFolder z = treeFolder("/p/Z", 1, 0, 0);
    const IndexedFolder a = treeFolder("/p/A", 1, 0, 0);
    const IndexedFolder inner = treeFolder("/p/A/I", 2, 0, 0);
    const FolderTree tree({z, a, inner});
    // Only direct children are returned, in the order they were given; sorting is a separate step.
    // I, one level further down, is left out.
    EXPECT_THAT(namesOf(tree.children("/p")), ElementsAre("Z", "A"));
    EXPECT_THAT(tree.children("/elsewhere"), IsEmpty());
    EXPECT_TRUE(tree.hasChildren(a));
    EXPECT_FALSE(tree.hasChildren(z));
    // The parent of a top-level folder is "/", not an empty string, and a trailing slash does not
    // count as a level.
    EXPECT_EQ(FolderTree::parentPath(treeFolder("/Volumes", 0, 0, 0)), "/");
    EXPECT_EQ(FolderTree::parentPath(treeFolder("/p/A/", 0, 0, 0)), "/p");
}

TEST(FolderTree, SortOrders) {
    const TimePoint now = fixedNow();
    const IndexedFolder x = treeFolder("/p/Xray", 1, 5, 1, now - 3h);
    const IndexedFolder b = treeFolder("/p/Bravo", 1, 5, 9);
    const IndexedFolder n = treeFolder("/p/November", 1, 9, 2, now - 1h);
    const IndexedFolder a = treeFolder("/p/Alpha", 1, 0, 0);
    const std::vector<IndexedFolder> list = {x, b, n, a};
    const FolderTree tree(list);
    EXPECT_THAT(namesOf(tree.sorted(list, FolderSort::alphabetical)),
                ElementsAre("Alpha", "Bravo", "November", "Xray"));
    // Bravo and Xray both have 5 filed, so the tie falls back to the name.
    EXPECT_THAT(namesOf(tree.sorted(list, FolderSort::mostFiled)),
                ElementsAre("November", "Bravo", "Xray", "Alpha"));
    // Folders never filed into come after the dated ones, by name among themselves: Alpha, then
    // Bravo.
    EXPECT_THAT(namesOf(tree.sorted(list, FolderSort::recent)),
                ElementsAre("November", "Xray", "Alpha", "Bravo"));
    EXPECT_THAT(namesOf(tree.sorted(list, FolderSort::documents)),
                ElementsAre("Bravo", "November", "Xray", "Alpha"));
    EXPECT_EQ(namesOf(tree.sorted(list, FolderSort::alphabetical)),
              namesOf(FolderOrder::alphabetical(list)));
}

TEST(FolderSortNames, RawValuesAndTitles) {
    const std::pair<FolderSort, const char*> titles[] = {
        {FolderSort::alphabetical, "A to Z"},
        {FolderSort::mostFiled, "Most filed"},
        {FolderSort::recent, "Filed most recently"},
        {FolderSort::documents, "Most documents"}};
    for (const auto& [sort, shown] : titles) {
        EXPECT_EQ(title(sort), shown);
        // Raw values must survive the round trip. They are separate from the titles and are
        // matched by exact case, as the checks below show.
        EXPECT_EQ(fromRawValue<FolderSort>(rawValue(sort)), sort);
    }
    EXPECT_EQ(fromRawValue<FolderSort>("mostFiled"), FolderSort::mostFiled);
    EXPECT_EQ(fromRawValue<FolderSort>("Most filed"), std::nullopt);
    EXPECT_EQ(fromRawValue<FolderSort>("MostFiled"), std::nullopt);
    // Fails when a sort is added to the list, a reminder to extend the table above.
    EXPECT_EQ(allFolderSorts.size(), 4u);
}

TEST(FolderOrder, NamesThenDisplayPaths) {
    // Runs of digits compare as numbers, so 2 comes before 10, and letter case does not decide the
    // order.
    EXPECT_TRUE(FolderOrder::precedes("Folder 2", "Folder 10"));
    EXPECT_TRUE(FolderOrder::precedes("apple", "Banana"));
    // Equal names must not precede each other, since std::sort requires a strict ordering.
    EXPECT_FALSE(FolderOrder::precedes("same", "same"));
    const std::vector<IndexedFolder> list = {
        folderRow("/1", "Folder 10", "x"), folderRow("/2", "Banana", "z"),
        folderRow("/3", "Banana", "a"),    folderRow("/4", "", "Cherry / Pit"),
        folderRow("/5", "apple", "q"),     folderRow("/6", "Folder 2", "x")};
    std::vector<std::string> ids;
    for (const auto& f : FolderOrder::alphabetical(list)) ids.push_back(f.id);
    // The two Bananas are separated by display path, "a" before "z". The folder without a name
    // sorts under its display path "Cherry / Pit", between Banana and Folder 2.
    EXPECT_THAT(ids, ElementsAre("/5", "/3", "/2", "/4", "/6", "/1"));
}

// Each call creates a new object, so two folders can share an id and still differ by address. The
// tests below rely on that to stand for a changed folder.
SharedFolder shared(std::string id, std::string name) {
    return std::make_shared<const IndexedFolder>(folderRow(std::move(id), std::move(name), "x"));
}

std::vector<std::string> ids(const SharedFolders& folders) {
    std::vector<std::string> out;
    for (const SharedFolder& folder : folders) out.push_back(folder->id);
    return out;
}

TEST(FolderOrder, AnEarlierOrderIsReusedAndOnlyWhatCameOrChangedIsSortedIn) {
    const SharedFolders before = {shared("/1", "Delta"), shared("/2", "Folder 10"),
                                  shared("/3", "Banana"), shared("/4", "apple"),
                                  shared("/5", "Folder 2")};
    const SharedFolders sorted = FolderOrder::alphabetical(before);
    ASSERT_THAT(ids(sorted), ElementsAre("/4", "/3", "/1", "/5", "/2"));

    struct Case {
        const char* name;
        SharedFolders now;
    };
    // The id stays "/2" but the object is new. A reuse that matched by id would leave it in the
    // old place of "Folder 10", at the end, instead of moving it to the front.
    const SharedFolders renamed = {before[0], shared("/2", "Aardvark"), before[2], before[3],
                                   before[4]};
    const Case cases[] = {
        {"nothing changed", before},
        {"one removed", {before[0], before[2], before[3], before[4]}},
        {"one renamed (a new object under the same id)", renamed},
        {"several added, first, last and between",
         {before[0], before[1], before[2], before[3], before[4], shared("/6", "Zulu"),
          shared("/7", "0 first"), shared("/8", "Cherry"), shared("/9", "Folder 3")}},
        {"all new", {shared("/1", "Delta"), shared("/3", "Banana")}},
        {"none", {}},
    };
    // Each case is ordered twice, once with the earlier order as a hint and once without; the hint
    // may save work but must not alter the outcome.
    for (const Case& c : cases) {
        EXPECT_EQ(ids(FolderOrder::alphabetical(c.now, sorted)),
                  ids(FolderOrder::alphabetical(c.now)))
            << c.name;
    }
    // The folders kept are the same objects, not copies.
    const SharedFolders again = FolderOrder::alphabetical(before, sorted);
    // Compares addresses, because equal ids would also pass for copies.
    for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i].get(), sorted[i].get());
}

// Here the caller names the difference instead of leaving it to be found. A rename is expressed as
// the old object in gone together with its replacement in added.
TEST(FolderOrder, AKnownChangeGivesTheOrderOfAWholeSort) {
    const SharedFolders before = {shared("/1", "Delta"), shared("/2", "Folder 10"),
                                  shared("/3", "Banana"), shared("/4", "apple"),
                                  shared("/5", "Folder 2")};
    const SharedFolders sorted = FolderOrder::alphabetical(before);
    const SharedFolder renamed = shared("/2", "Aardvark");
    const SharedFolders newcomers = {shared("/6", "Zulu"), shared("/7", "0 first"),
                                     shared("/8", "Cherry")};
    struct Case {
        const char* name;
        // Raw pointers are enough as keys because the before list keeps the objects alive for the
        // whole test.
        std::unordered_set<const IndexedFolder*> gone;
        SharedFolders added;
        // The complete list after the change, which is sorted from scratch to get the expected
        // order.
        SharedFolders now;
    };
    const Case cases[] = {
        {"nothing", {}, {}, before},
        {"one removed", {before[2].get()}, {}, {before[0], before[1], before[3], before[4]}},
        {"one renamed", {before[1].get()}, {renamed}, {before[0], renamed, before[2], before[3],
                                                        before[4]}},
        {"added first, last and between", {}, newcomers,
         {before[0], before[1], before[2], before[3], before[4], newcomers[0], newcomers[1],
          newcomers[2]}},
        {"all gone", {before[0].get(), before[1].get(), before[2].get(), before[3].get(),
                      before[4].get()}, {}, {}},
    };
    for (const Case& c : cases) {
        const SharedFolders updated = FolderOrder::changed(sorted, c.gone, c.added);
        EXPECT_EQ(ids(updated), ids(FolderOrder::alphabetical(c.now))) << c.name;
        for (const SharedFolder& folder : updated) EXPECT_FALSE(c.gone.contains(folder.get())) << c.name;
    }
}

// Both fields are std::string so that inputs with embedded null bytes keep their full length.
struct SanitizeCase {
    std::string typed;
    std::string cleaned;
};

TEST(FolderPaths, SanitizedRelativePath) {
    // Each part between slashes is cleaned on its own, and parts that are empty, "." or ".."
    // vanish. ". ." stays because it is neither of those two names. The last case, "..\n",
    // requires control characters to go before the dot check, as otherwise ".." would be left
    // over. The null-byte cases pass an explicit length, since a plain literal would end at the
    // first null.
    const SanitizeCase cases[] = {
        {"Taxes/2024", "Taxes/2024"},
        {"/Taxes//2024/", "Taxes/2024"},
        {"a:b?", "ab"},
        {"Bank / Statements", "Bank/Statements"},
        {"../x", "x"},
        {". .", ". ."},
        {"./..//.", ""},
        {":/\\?%*|\"<>/", ""},
        {"\t Notes \t", "Notes"},
        {std::string("Tax\0es", 6), "Taxes"},
        {"Line\nBreak\r/Bell\x07", "LineBreak/Bell"},
        {"Esc\x1b[31m", "Esc[31m"},
        {"Del\x7f and C1\xc2\x85", "Del and C1"},
        {"Café / Ünïcode", "Café/Ünïcode"},
        {std::string("\0", 1), ""},
        {"..\n", ""},
    };
    for (const SanitizeCase& c : cases) {
        // PrintToString escapes control bytes, so a failing input can be read in the log.
        SCOPED_TRACE(::testing::PrintToString(c.typed));
        const std::string result = FolderPaths::sanitizedRelativePath(c.typed);
        EXPECT_EQ(result, c.cleaned);
        // The byte has to be unsigned: where char is signed, the bytes of "é" would be negative
        // and fail the comparison.
        for (const unsigned char byte : result) EXPECT_GE(byte, 0x20) << "control byte left";
    }
}

TEST(FolderPaths, Levels) {
    // Levels run from the outermost inwards, so each folder appears after its parent, and the base
    // itself is not among them.
    EXPECT_THAT(
        FolderPaths::levels("A/B/C", "/Users/x/Documents"),
        ElementsAre("/Users/x/Documents/A", "/Users/x/Documents/A/B", "/Users/x/Documents/A/B/C"));
    // An empty relative path gives no levels at all, not the base folder.
    EXPECT_THAT(FolderPaths::levels("", "/base"), IsEmpty());
    EXPECT_THAT(FolderPaths::levels("/A//B/", "/base/"), ElementsAre("/base/A", "/base/A/B"));
}

TEST(FolderPaths, RootContaining) {
    const CloudRoot drive = CloudRoot::make(CloudProviderKind::local, "Drive", "/Volumes/Drive");
    const CloudRoot work = CloudRoot::make(CloudProviderKind::local, "Work", "/Volumes/Drive/Work");
    const std::vector<CloudRoot> places = {drive, work};
    // Both places contain this path, and the deeper one wins.
    EXPECT_EQ(FolderPaths::root("/Volumes/Drive/Work/Tax", places), work);
    EXPECT_EQ(FolderPaths::root("/Volumes/Drive/Other", places), drive);
    // A place does not contain itself: only paths below it count.
    EXPECT_EQ(FolderPaths::root("/Volumes/Drive", places), std::nullopt);
    // Matching stops at whole path parts, so "Drive" is no prefix of "DriveX".
    EXPECT_EQ(FolderPaths::root("/Volumes/DriveX/a", places), std::nullopt);
    const CloudRoot twin =
        CloudRoot::make(CloudProviderKind::dropbox, "Twin", "/Volumes/Drive/Work");
    // Work and Twin have the same path, so depth cannot decide between them and the one listed
    // first is taken.
    EXPECT_EQ(FolderPaths::root("/Volumes/Drive/Work/Tax", {drive, work, twin}), work);
}

}  // namespace
}  // namespace qv

/*
 * These tests drive FolderSpotlight from both ends: as an object answering typed searches over a
 * fake index, and through its static functions for mount tables and folder walks. In a search
 * test, search() starts a delay on the manual clock, advance() lets it run out, the fake records
 * the started query, and finish() hands back paths that end up as rows in the harness's answers.
 * finish() returns false once the query has been stopped, which is how cancellation is observed.
 * The scan tests walk real folders in a temporary tree instead, so they need neither clock nor
 * index.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/FolderRows.h"
#include "core/TempTree.h"
#include "fakes/FakeFolderNameQuery.h"
#include "fakes/FakeMountTable.h"
#include "fakes/ManualScheduler.h"
#include "places/FolderSpotlight.h"
#include "platform/Mounts.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::namesOf;

// One line of a mount table: a file system of `type` at `path` with the given mount options
// and file-system options.
std::string mount(const std::string& path, const std::string& options = "rw",
                  const std::string& type = "ext4", const std::string& fileSystemOptions = "rw") {
    // The layout is that of Linux mountinfo: options before the dash belong to this mount, those
    // after the type to the file system itself, and either set can say read-only. The ids and
    // device are the same on each line, so entries differ only in path, type and options.
    return "40 1 8:1 / " + path + " " + options + " shared:1 - " + type + " /dev/x " +
           fileSystemOptions + "\n";
}

// A spotlight over the fake index with a Mac-style layout, so paths read as in the examples.
struct Harness {
    // The scheduler, index and mount table are declared before the spotlight, so they are
    // destroyed after it and are still alive while its destructor cancels work.
    ManualScheduler scheduler;
    FakeFolderNameQuery index;
    // Read through the lambda given to the spotlight, so a test can change it after construction.
    bool fullDiskAccess = true;
    FakeMountTable mounts{mount("/") + mount("/Volumes/Backup") + mount("/Volumes/Xerox") +
                          mount("/Volumes/Archive", "ro")};
    // Optional so that a test can destroy the spotlight with reset() while the fakes live on to be
    // inspected.
    std::optional<FolderSpotlight> spotlight;
    std::vector<std::vector<IndexedFolder>> answers;

    // Passing false hands over a null index. The access lambda captures this, so a harness has to
    // stay where it was built.
    explicit Harness(bool withIndex = true) {
        spotlight.emplace(FolderSpotlight::Setup{scheduler, withIndex ? &index : nullptr,
                                                 [this] { return fullDiskAccess; }, &mounts,
                                                 "/Users/u", PlatformLayout::forMac()});
    }
    // Each answer appends one entry, even when it has no rows, so the size of answers tells an
    // empty answer from none at all.
    FolderSpotlight::Done collect() {
        return [this](std::vector<IndexedFolder> rows) { answers.push_back(std::move(rows)); };
    }
};

TEST(FolderSpotlightSearch, BlankTextAnswersAtOnceAndStopsTheRunningQuery) {
    Harness h;
    h.spotlight->search("invoices", h.collect());
    h.scheduler.advance(120ms);
    ASSERT_TRUE(h.index.running());
    // A space and a tab count as blank. The clock is not advanced afterwards, so the answer has to
    // come from within the call.
    h.spotlight->search(" \t ", h.collect());
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_THAT(h.answers[0], IsEmpty());
    EXPECT_FALSE(h.index.running());
    EXPECT_FALSE(h.index.finish({"/Users/u/Invoices"}));
    EXPECT_EQ(h.answers.size(), 1u);
}

TEST(FolderSpotlightSearch, TypingWithinTheDelayStartsOneQueryForTheLastText) {
    Harness h;
    h.spotlight->search("inv", h.collect());
    h.scheduler.advance(100ms);
    h.spotlight->search("invo", h.collect());
    // This is 219 ms after the first search, well past its own delay, so an empty list proves the
    // second search replaced the first timer. One more millisecond completes 120 ms for "invo".
    h.scheduler.advance(119ms);
    EXPECT_TRUE(h.index.started.empty());
    h.scheduler.advance(1ms);
    ASSERT_EQ(h.index.started.size(), 1u);
    EXPECT_EQ(h.index.started[0].criteria, (FolderNameCriteria{std::nullopt, {"invo"}}));
    EXPECT_EQ(h.index.started[0].maxResults, FolderSpotlight::scanLimit);
    ASSERT_TRUE(h.index.finish({"/Users/u/Documents/Invoices"}));
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_THAT(namesOf(h.answers[0]), ElementsAre("Invoices"));
    // The display path leaves out the home folder /Users/u and joins the remaining parts with
    // spaced slashes.
    EXPECT_EQ(h.answers[0][0].displayPath, "Documents / Invoices");
    EXPECT_FALSE(h.index.running());
}

TEST(FolderSpotlightSearch, NewSearchStopsTheRunningQueryWithoutAnswer) {
    Harness h;
    h.spotlight->search("tax", h.collect());
    h.scheduler.advance(120ms);
    h.spotlight->search("taxes", h.collect());
    // The old query is already dead before the new delay has run out: stopping it does not wait
    // for its successor to start.
    EXPECT_FALSE(h.index.finish({"/Users/u/Tax"}));
    EXPECT_TRUE(h.answers.empty());
    h.scheduler.advance(120ms);
    EXPECT_TRUE(h.index.finish({"/Users/u/Taxes"}));
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_THAT(namesOf(h.answers[0]), ElementsAre("Taxes"));
}

TEST(FolderSpotlightSearch, OneCharacterAsksForTheExactNameButDrivesStillMatch) {
    Harness h;
    h.spotlight->search("x", h.collect());
    h.scheduler.advance(120ms);
    ASSERT_EQ(h.index.started.size(), 1u);
    EXPECT_EQ(h.index.started[0].criteria, (FolderNameCriteria{std::string("x"), {}}));
    ASSERT_TRUE(h.index.finish({"/Users/u/x"}));
    // The index is asked only for folders called exactly "x", yet drives are matched by a part of
    // the name regardless of case, so Xerox joins the row.
    EXPECT_THAT(namesOf(h.answers.at(0)), ElementsAre("x", "Xerox"));
    // Both spellings of the accented letter count as one character, though they take two and three
    // bytes in UTF-8. The name is passed on as typed, not normalised.
    EXPECT_EQ(FolderSpotlight::criteria("é").exactName, "é");
    EXPECT_EQ(FolderSpotlight::criteria("e\u0301").exactName, "e\u0301");
    EXPECT_EQ(FolderSpotlight::criteria("tax  2023").words,
              (std::vector<std::string>{"tax", "2023"}));
}

// Of the five reported paths the ones under /System, the user's Library and .git are dropped. The
// two exact matches come before "Old Backups", and the drive comes before the folder of the same
// name.
TEST(FolderSpotlightSearch, RefusedPathsAreDroppedAndRowsRanked) {
    Harness h;
    h.spotlight->search("back", h.collect());
    h.scheduler.advance(120ms);
    ASSERT_TRUE(h.index.finish({"/System/Library/Backups", "/Users/u/Library/Backup",
                                "/Users/u/Code/.git/backup", "/Users/u/Documents/Old Backups",
                                "/Users/u/Documents/Backup"}));
    // The drive is offered though the index did not report it.
    EXPECT_THAT(namesOf(h.answers.at(0)), ElementsAre("Backup", "Backup", "Old Backups"));
    EXPECT_EQ(h.answers[0][0].path, "/Volumes/Backup");
}

// The folder rule compares whole names: "build" is dropped while "Builds" stays. No drive name
// contains the text, so the drive half is checked through unindexedVolumes().
TEST(FolderSpotlightSearch, WithoutFullDiskAccessNoDrivesAndNoBuildFolders) {
    Harness h;
    h.fullDiskAccess = false;
    h.spotlight->search("build", h.collect());
    h.scheduler.advance(120ms);
    ASSERT_TRUE(h.index.finish({"/Users/u/app/build", "/Users/u/Builds"}));
    EXPECT_THAT(namesOf(h.answers.at(0)), ElementsAre("Builds"));
    EXPECT_THAT(h.spotlight->unindexedVolumes(), IsEmpty());
}

TEST(FolderSpotlightSearch, AtMostEightyRows) {
    Harness h;
    h.spotlight->search("box", h.collect());
    h.scheduler.advance(120ms);
    std::vector<std::string> paths;
    for (int i = 0; i < 200; ++i) paths.push_back("/Users/u/Boxes/Box " + std::to_string(i));
    ASSERT_TRUE(h.index.finish(paths));
    EXPECT_EQ(h.answers.at(0).size(), FolderSpotlight::keepLimit);
}

TEST(FolderSpotlightSearch, WithoutAnIndexServiceDrivesStillAnswer) {
    Harness h(false);
    h.spotlight->search("xer", h.collect());
    EXPECT_TRUE(h.answers.empty());
    // Without an index the drives still wait for the usual delay, so typing does not produce an
    // answer per key.
    h.scheduler.advance(120ms);
    ASSERT_EQ(h.answers.size(), 1u);
    EXPECT_THAT(namesOf(h.answers[0]), ElementsAre("Xerox"));
}

// Two states need cleaning up: a delay still pending, which must leave the scheduler, and a query
// already running, whose late result must not reach the callback.
TEST(FolderSpotlightSearch, DestroyingCancelsPendingWorkAndRunningQueries) {
    Harness h;
    h.spotlight->search("tax", h.collect());
    h.spotlight.reset();
    EXPECT_EQ(h.scheduler.pendingCount(), 0u);
    h.scheduler.advance(1s);
    EXPECT_TRUE(h.index.started.empty());

    Harness running;
    running.spotlight->search("tax", running.collect());
    running.scheduler.advance(120ms);
    running.spotlight.reset();
    EXPECT_FALSE(running.index.finish({"/Users/u/Tax"}));
    EXPECT_TRUE(running.answers.empty());
}

TEST(FolderSpotlightVolumes, WritableVolumesUnderTheVolumeRootsOnly) {
    // Locked is mounted read-write on a read-only file system, so either option set rules a volume
    // out. Where a path is listed twice the later line counts, as it lies on top: Stacked ends up
    // writable, Covered read-only.
    const std::vector<MountEntry> volumes = parseMountInfo(
        mount("/") + mount("/Volumes/Data") + mount("/Volumes/CD", "ro,nosuid") +
        mount("/Volumes/Locked", "rw", "ext4", "ro,errors=continue") + mount("/mnt/Other") +
        mount("/Volumes/.hidden") + mount("/Volumes") + mount("/Volumes/Net", "rw", "nfs4") +
        mount("/Volumes/Stacked", "ro") + mount("/Volumes/Stacked") + mount("/Volumes/Covered") +
        mount("/Volumes/Covered", "ro"));
    EXPECT_THAT(FolderSpotlight::writableVolumes(volumes, PlatformLayout::forMac()),
                ElementsAre("/Volumes/Data", "/Volumes/Net", "/Volumes/Stacked"));
    const std::vector<MountEntry> linuxVolumes =
        parseMountInfo(mount("/media/u/Stick") + mount("/run/media/u/Disk") +
                       mount("/media/other/Disk") + mount("/home"));
    // The Linux layout is built for one user, so a disk under another user's media folder is left
    // out.
    EXPECT_THAT(FolderSpotlight::writableVolumes(linuxVolumes, PlatformLayout::forLinux("u")),
                ElementsAre("/media/u/Stick", "/run/media/u/Disk"));
    EXPECT_THAT(namesOf(FolderSpotlight::drives("DAT", volumes, PlatformLayout::forMac())),
                ElementsAre("Data"));
    // Empty text is part of any name, so it has to be turned away explicitly or it would list all
    // drives.
    EXPECT_THAT(FolderSpotlight::drives("", volumes, PlatformLayout::forMac()), IsEmpty());
}

TEST(FolderSpotlightVolumes, UnindexedPlaces) {
    Harness h;
    h.mounts.set(mount("/Volumes/Indexed") + mount("/Volumes/Plain") +
                 mount("/Volumes/Share", "rw", "cifs") +
                 mount("/Volumes/Unknown", "rw", "fuseblk"));
    h.index.coveredFolders = {"/Users/u", "/Volumes/Indexed", "/Volumes/Share"};
    // Share is reported although the index claims to cover it, because its type is a network one.
    // Indexed is the only volume left out.
    EXPECT_THAT(h.spotlight->unindexedVolumes(),
                ElementsAre("/Volumes/Plain", "/Volumes/Share", "/Volumes/Unknown"));
    // With nothing covered, the home folder itself is listed too, ahead of the volumes.
    h.index.coveredFolders = {};
    EXPECT_THAT(h.spotlight->unindexedVolumes(),
                ElementsAre("/Users/u", "/Volumes/Indexed", "/Volumes/Plain", "/Volumes/Share",
                            "/Volumes/Unknown"));

    Harness noIndex(false);
    noIndex.mounts.set(mount("/Volumes/Plain"));
    EXPECT_THAT(noIndex.spotlight->unindexedVolumes(), ElementsAre("/Users/u", "/Volumes/Plain"));
}

// --- the bounded scan over real folders -------------------------------------------------------

struct ScanTree {
    TestSupport::TempTree tree;
    PlatformLayout layout;
    ScanTree() {
        layout = PlatformLayout::forMac();
        // The temporary root takes the place of /Volumes, so "Drive" sits where a mounted volume
        // would.
        layout.volumeRoots = {tree.root()};
    }
    std::vector<IndexedFolder> scan(const std::string& text,
                                    const std::vector<std::string>& roots) {
        std::vector<std::string> absolute;
        for (const auto& root : roots) absolute.push_back(tree.path(root));
        return FolderSpotlight::scan(absolute, text, "/Users/u", layout);
    }
};

// Directory listings come in no fixed order, so names are sorted before comparing. The sort goes
// by bytes, which puts capitals before small letters.
std::vector<std::string> sortedNames(std::vector<IndexedFolder> rows) {
    std::vector<std::string> names = namesOf(rows);
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FolderSpotlightScan, ShortOrEmptyTextFindsNothing) {
    ScanTree t;
    t.tree.folder("Drive/a");
    t.tree.folder("Drive/ab");
    // A folder called exactly "a" exists and is still not found: the scan needs at least two
    // characters, unlike the index search.
    EXPECT_THAT(t.scan("a", {"Drive"}), IsEmpty());
    EXPECT_THAT(t.scan("  ", {"Drive"}), IsEmpty());
    EXPECT_THAT(sortedNames(t.scan("ab", {"Drive"})), ElementsAre("ab"));
}

TEST(FolderSpotlightScan, StopsAtTwentyRows) {
    ScanTree t;
    for (int i = 0; i < 25; ++i) t.tree.folder("Drive/Tax " + std::to_string(i));
    t.tree.folder("Second/Tax late");
    // The 25 matches in the first root exceed the limit of 20, which is shared by all roots, so
    // the second one adds nothing.
    const auto rows = t.scan("tax", {"Drive", "Second"});
    EXPECT_EQ(rows.size(), FolderSpotlight::scanFoundLimit);
    for (const auto& row : rows) EXPECT_NE(row.name, "Tax late");
}

TEST(FolderSpotlightScan, WalksIntoMatchesAndDownToSixLevels) {
    ScanTree t;
    t.tree.folder("Drive/Taxes/Tax 2023");
    // "tax six" is the sixth level below the root and is found; "tax seven" is the seventh and is
    // not. "Tax 2023" shows that a match is itself searched further.
    t.tree.folder("Drive/l1/l2/l3/l4/l5/tax six");
    t.tree.folder("Drive/l1/l2/l3/l4/l5/l6/tax seven");
    const auto rows = t.scan("tax", {"Drive"});
    EXPECT_THAT(sortedNames(rows), ElementsAre("Tax 2023", "Taxes", "tax six"));
    for (const auto& row : rows) {
        // The depth is 1 for each row however deep it was found; it does not record the level.
        EXPECT_EQ(row.depth, 1);
        EXPECT_EQ(row.rootID, "");
        EXPECT_TRUE(row.path.starts_with(t.tree.root()));
    }
}

TEST(FolderSpotlightScan, SkipsHiddenRefusedAndLinkedFolders) {
    ScanTree t;
    t.tree.folder("Drive/.hidden/report a");
    t.tree.folder("Drive/node_modules/report b");
    t.tree.folder("Drive/Report.app");
    t.tree.file("Drive/report file");
    const std::string outside = t.tree.folder("Elsewhere/report linked");
    std::filesystem::create_directory_symlink(t.tree.path("Elsewhere"), t.tree.path("Drive/link"));
    // This link matches by its own name and points back at its parent, so it must be neither
    // listed nor followed. Following the other link would bring up "report linked".
    std::filesystem::create_directory_symlink(t.tree.path("Drive"),
                                              t.tree.path("Drive/loop report"));
    t.tree.folder("Drive/Reports");
    EXPECT_THAT(sortedNames(t.scan("report", {"Drive"})), ElementsAre("Reports"));
    // An unreadable or missing root is passed over.
    EXPECT_THAT(sortedNames(t.scan("report", {"Missing", "Drive"})), ElementsAre("Reports"));
}

}  // namespace
}  // namespace qv

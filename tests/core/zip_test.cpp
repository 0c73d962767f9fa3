/*
 * Drives the unpacking of zips from archive to filed items, with archives built in a scratch
 * folder for each test. Entries are first extracted into a work folder in the temporary directory,
 * where inner archives become folders; then the mover files each top item into the destination and
 * records one event for it. The tests therefore look at the destination, the events and the
 * temporary directory, since a refused archive must leave nothing in any of them. A progress
 * object carries what was already filed from one attempt to the next, so a retry does not file it
 * twice. Errors of the unpacking itself carry a reason, while errors of the mover and the database
 * come through as they are.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "capture/BatchFiling.h"
#include "capture/FileMover.h"
#include "capture/ZipUnpacker.h"
#include "core/NonRegularFiles.h"
#include "core/TempTree.h"
#include "packing_fixtures.h"
#include "platform/FileSystem.h"
#include "storage/Database.h"
#include "storage/Store.h"
#include "support/FileDescriptor.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using PackingFixtures::ScratchFolder;
using PackingFixtures::ZipItem;
using TestSupport::namesIn;
using Reason = ZipUnpacker::UnpackError::Reason;

// A real mover and store over a database in the test's folder, a destination folder, and a
// temporary folder of the test's own so leftover work folders can be seen.
class ZipUnpackerTest : public ::testing::Test {
protected:
    // The destination has to exist before anything is filed, because the mover reports a missing
    // one as an error.
    void SetUp() override { fs::create_directory(destination_.path); }

    // Only describes a folder and creates nothing on disk, which lets a test name a destination
    // that does not exist. The path doubles as the id, so two paths never share one.
    static IndexedFolder folderAt(const std::string& path) {
        IndexedFolder folder;
        folder.id = path;
        folder.path = path;
        folder.name = fs::path(path).filename().string();
        folder.displayPath = path;
        return folder;
    }

    // Calls that keep the default name write to the same path, so a second archive takes the place
    // of the first. Tests that need several at once pass their own names.
    std::string zipOf(const std::vector<ZipItem>& items, const std::string& name = "in.zip") {
        const std::string path = scratch_.file(name);
        PackingFixtures::writeZip(path, items);
        return path;
    }

    std::vector<FilingEvent> unpack(const std::string& zip,
                                    const ZipUnpacker::Limits& limits = {}) {
        return ZipUnpacker::unpack(zip, destination_, mover_, limits);
    }

    // Unpacks and returns the reason it failed with; fails the test when it did not.
    std::optional<Reason> failureOf(const std::string& zip,
                                    const ZipUnpacker::Limits& limits = {}) {
        try {
            unpack(zip, limits);
        } catch (const ZipUnpacker::UnpackError& error) {
            // The message must be built from the same limits the attempt ran with, because it
            // quotes them, as in "more than 2 MB". Other exception types are not caught here and
            // fail the test.
            EXPECT_EQ(error.what(),
                      ZipUnpacker::UnpackError::description(error.reason(), limits));
            return error.reason();
        }
        ADD_FAILURE() << "unpacking did not fail";
        return std::nullopt;
    }

    std::string in(const std::string& relative) const { return destination_.path + "/" + relative; }

    // The members below take their paths from this folder, so it has to be declared before them.
    ScratchFolder scratch_;
    // Points temporary files at a folder inside the scratch folder, so items() shows only what
    // this test's unpackings left behind.
    PackingFixtures::TemporaryDirectoryOverride temporary_{scratch_.file("tmp")};
    IndexedFolder destination_ = folderAt(scratch_.file("Filed Here"));
    // Shared with the mover, which lets a test count the events the mover recorded.
    std::shared_ptr<Store> store_ =
        std::make_shared<Store>(std::make_shared<Database>(scratch_.file("index.sqlite")));
    FileMover mover_{store_, std::make_shared<FilingJournal>(scratch_.file("journal"))};
};

TEST_F(ZipUnpackerTest, JunkOnlyArchiveIsEmptyAndCountsNothing) {
    const std::string zip = zipOf({{"__MACOSX/", "", ZipItem::Kind::directory},
                                   {"__MACOSX/._report.pdf", "resource fork"},
                                   {"__MACOSX/deep/._x", "resource fork"},
                                   {".DS_Store", "finder"}});
    // Zero and not absent: the archive can be read, but each of its entries is junk. Unpacking the
    // same archive is an error, as there is nothing to file.
    EXPECT_EQ(ZipUnpacker::fileCount(zip), 0);
    EXPECT_EQ(failureOf(zip), Reason::empty);
    EXPECT_TRUE(namesIn(destination_.path).empty());
    EXPECT_TRUE(temporary_.items().empty());
}

TEST_F(ZipUnpackerTest, FolderOfTenFilesIsOneFilingButCountsTen) {
    std::vector<ZipItem> items = {{"Scans/", "", ZipItem::Kind::directory}};
    for (int index = 0; index < 10; ++index) {
        items.push_back({"Scans/page " + std::to_string(index) + ".pdf", "page"});
    }
    items.push_back({"Scans/__MACOSX/._x", "junk"});
    const std::string zip = zipOf(items);
    // The ten pages count; the entry for the folder itself and the junk below it do not.
    EXPECT_EQ(ZipUnpacker::fileCount(zip), 10);

    const std::vector<FilingEvent> events = unpack(zip);
    // Filing works on top items, so "Scans" moves as a whole and gives one event however many
    // files it holds.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].movedToPath, in("Scans"));
    // Exactly ten names also shows that the __MACOSX folder did not come along, as it would have
    // been the eleventh.
    EXPECT_EQ(namesIn(in("Scans")).size(), 10u);
    EXPECT_EQ(store_->eventCount(FilingAction::filed), 1);
    EXPECT_TRUE(fs::exists(zip));  // the archive itself stays where it was
    EXPECT_TRUE(temporary_.items().empty());
}

TEST_F(ZipUnpackerTest, FilesEveryTopItemInCodePointOrderUnderFreeNames) {
    PackingFixtures::writeFile(in("report.pdf"), "already here");
    const std::string zip = zipOf({{"file2.pdf", "2"},
                                   {"a.pdf", "a"},
                                   {"report.pdf", "new"},
                                   {"file10.pdf", "10"},
                                   {"Résumé.pdf", "r"},
                                   {".env", "hidden"},
                                   {"B.pdf", "b"}});
    const std::vector<FilingEvent> events = unpack(zip);
    std::vector<std::string> order;
    for (const FilingEvent& event : events) order.push_back(event.sourceName);
    // Names compare by code point, not by language or by numeric value: "." comes before capitals,
    // capitals before small letters, and "file10" before "file2" because "1" is less than "2".
    const std::vector<std::string> expected = {
        ".env", "B.pdf", "R\u00e9sum\u00e9.pdf", "a.pdf", "file10.pdf", "file2.pdf", "report.pdf"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(PackingFixtures::readFile(in("report.pdf")), "already here");
    // The file that was there keeps its name and content, and the new one moves to the next free
    // name. Its event above still has the name from the archive, "report.pdf".
    EXPECT_EQ(PackingFixtures::readFile(in("report 2.pdf")), "new");
    EXPECT_EQ(PackingFixtures::readFile(in("Résumé.pdf")), "r");
    EXPECT_EQ(PackingFixtures::readFile(in(".env")), "hidden");
}

TEST_F(ZipUnpackerTest, InnerArchiveBecomesAFolderBesideOneOfTheSameName) {
    const std::string inner =
        PackingFixtures::zipBytes({{"beach.jpg", "sand"}, {"hill.jpg", "grass"}});
    const std::string zip = zipOf({{"photos/", "", ZipItem::Kind::directory},
                                   {"photos/old.jpg", "old"},
                                   {"photos.zip", inner},
                                   {"notes.ZIP", PackingFixtures::zipBytes({{"n.txt", "n"}})}});
    // Counting does not look into inner archives: old.jpg, photos.zip and notes.ZIP make three,
    // although unpacking yields four files.
    EXPECT_EQ(ZipUnpacker::fileCount(zip), 3);
    const std::vector<FilingEvent> events = unpack(zip);
    EXPECT_EQ(events.size(), 3u);
    // photos.zip would expand to "photos", which the folder entry already took, so its contents go
    // to "photos 2" and the two are not merged. The extension is matched in either case, hence
    // "notes".
    EXPECT_EQ(namesIn(destination_.path),
              (std::vector<std::string>{"notes", "photos", "photos 2"}));
    EXPECT_EQ(namesIn(in("photos 2")), (std::vector<std::string>{"beach.jpg", "hill.jpg"}));
    EXPECT_EQ(PackingFixtures::readFile(in("notes/n.txt")), "n");
}

TEST_F(ZipUnpackerTest, ExpandsThreeLevelsAndFilesTheFourthAsAZip) {
    // The archives are built from the inside out, each one wrapping the last, so that opening
    // one.zip leads to two.zip, three.zip and four.zip in turn.
    const std::string four = PackingFixtures::zipBytes({{"deep.txt", "deep"}});
    const std::string three = PackingFixtures::zipBytes({{"four.zip", four}});
    const std::string two = PackingFixtures::zipBytes({{"three.zip", three}});
    const std::string one = PackingFixtures::zipBytes({{"two.zip", two}});
    const std::vector<FilingEvent> events = unpack(zipOf({{"one.zip", one}}));
    ASSERT_EQ(events.size(), 1u);
    // Each of the first three becomes a folder inside the one before it. four.zip is past the
    // limit and is filed as an ordinary file, with its bytes unchanged.
    EXPECT_EQ(namesIn(in("one/two/three")), std::vector<std::string>{"four.zip"});
    EXPECT_EQ(PackingFixtures::readFile(in("one/two/three/four.zip")), four);
}

TEST_F(ZipUnpackerTest, LeavesArchivesInsideApplicationPackagesAlone) {
    const std::string inner = PackingFixtures::zipBytes({{"payload.bin", "payload"}});
    unpack(zipOf({{"Tool.app/Contents/Resources/inner.zip", inner}, {"readme.txt", "read"}}));
    // Expanding inner.zip would change the contents of the application package, so below a folder
    // such as "Tool.app" an archive stays a file, and no folder appears beside it.
    EXPECT_EQ(PackingFixtures::readFile(in("Tool.app/Contents/Resources/inner.zip")), inner);
    EXPECT_FALSE(fs::exists(in("Tool.app/Contents/Resources/inner")));
}

TEST_F(ZipUnpackerTest, DamagedInnerArchiveStaysAZipAndTheRestIsFiled) {
    std::string damaged =
        PackingFixtures::zipBytes({{"big.txt", std::string(100000, 'z') + "end"}});
    // Only the inner archive is altered, before it is packed, so the outer one remains readable
    // and the failure arises while the inner one is being expanded.
    for (std::size_t at = 60; at < 120; ++at) damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    const std::vector<FilingEvent> events =
        unpack(zipOf({{"broken.zip", damaged}, {"fine.txt", "fine"}}));
    EXPECT_EQ(events.size(), 2u);
    // No folder named "broken" is left over: a failed expansion falls back to the original zip,
    // byte for byte, and its neighbour is filed as usual.
    EXPECT_EQ(namesIn(destination_.path), (std::vector<std::string>{"broken.zip", "fine.txt"}));
    EXPECT_EQ(PackingFixtures::readFile(in("broken.zip")), damaged);
}

TEST_F(ZipUnpackerTest, HostileEntriesNeverLeaveTheWorkFolder) {
    const std::string outside = scratch_.file("outside");
    fs::create_directory(outside);
    const std::string zip = zipOf({{"../../outside/slip.txt", "slip"},
                                   {outside + "/absolute.txt", "absolute"},
                                   {"escape", outside, ZipItem::Kind::symlink},
                                   {"kept.txt", "kept"}});
    // The climbing, absolute and link entries are left out of the count too, so the number agrees
    // with the one file that is filed.
    EXPECT_EQ(ZipUnpacker::fileCount(zip), 1);
    const std::vector<FilingEvent> events = unpack(zip);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].movedToPath, in("kept.txt"));
    EXPECT_TRUE(namesIn(outside).empty());
    EXPECT_EQ(namesIn(destination_.path), std::vector<std::string>{"kept.txt"});
}

TEST_F(ZipUnpackerTest, ArchiveBombStopsWithAClearErrorAndFilesNothing) {
    const std::string zeros(1'000'000, '\0');
    const std::string inner = PackingFixtures::zipBytes(
        {{"1.bin", zeros}, {"2.bin", zeros}, {"3.bin", zeros}, {"4.bin", zeros}});
    ASSERT_LT(inner.size(), 50'000u);
    const std::string bomb = zipOf({{"a.zip", inner}, {"b.zip", inner}, {"c.txt", "c"}});
    const ZipUnpacker::Limits limits{3'000'000, 1000};
    // a.zip alone expands to 4,000,000 bytes, over the limit of 3,000,000, although it takes up
    // less than 50,000 in the archive. The limit has to cover what inner archives unpack to, and
    // crossing it there refuses the whole archive; it is not treated like a damaged inner zip.
    EXPECT_EQ(failureOf(bomb, limits), Reason::tooLarge);
    EXPECT_TRUE(namesIn(destination_.path).empty());
    EXPECT_TRUE(temporary_.items().empty());
    // The same archive within generous limits unpacks.
    EXPECT_EQ(unpack(bomb, {20'000'000, 1000}).size(), 3u);

    std::vector<ZipItem> many;
    // Empty files use up no bytes, so 60 of them can only trip the limit of 50 entries.
    for (int index = 0; index < 60; ++index) many.push_back({std::to_string(index), ""});
    EXPECT_EQ(failureOf(zipOf(many, "many.zip"), {1'000'000, 50}), Reason::tooManyEntries);
}

// Every file below `folder`, by its path inside it, with its content.
std::map<std::string, std::string> filesBelow(const std::string& folder) {
    std::map<std::string, std::string> found;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        // Folders are passed over, so an empty folder would go unnoticed in a comparison with this
        // map.
        if (item.is_regular_file()) {
            found[fs::relative(item.path(), folder).string()] =
                PackingFixtures::readFile(item.path().string());
        }
    }
    return found;
}

TEST_F(ZipUnpackerTest, AnEntryNeverReplacesAnotherButTakesTheNextFreeName) {
    const std::string composed = "R\u00e9sum\u00e9.pdf";
    const std::string decomposed = "Re\u0301sume\u0301.pdf";
    struct Case {
        const char* name;
        std::vector<ZipItem> items;
        std::map<std::string, std::string> filed;
    };
    // The first entry keeps its name and later ones count up from 2, with the number placed before
    // the extension. Both spellings of a folder lead to the same folder, so its files meet there
    // and are renamed one by one. In the last case the file can give way to the folder as "Docs
    // 2"; the opposite order cannot be solved by renaming and is refused in the next test.
    const Case cases[] = {
        {"one name twice",
         {{"report.pdf", "first"}, {"report.pdf", "second"}},
         {{"report.pdf", "first"}, {"report 2.pdf", "second"}}},
        {"one name twice in a folder, and a third time",
         {{"Docs/a.txt", "first"}, {"Docs/a.txt", "second"}, {"Docs/a.txt", "third"}},
         {{"Docs/a.txt", "first"}, {"Docs/a 2.txt", "second"}, {"Docs/a 3.txt", "third"}}},
        // Names are read in their composed form, so the two spellings are one name.
        {"composed and decomposed forms of one name",
         {{composed, "first"}, {decomposed, "second"}},
         {{composed, "first"}, {"R\u00e9sum\u00e9 2.pdf", "second"}}},
        {"one folder in both forms",
         {{"Caf\u00e9/a.txt", "first"}, {"Cafe\u0301/a.txt", "second"}},
         {{"Caf\u00e9/a.txt", "first"}, {"Caf\u00e9/a 2.txt", "second"}}},
        {"a file after a folder of its name",
         {{"Docs/a.txt", "a"}, {"Docs", "file"}},
         {{"Docs/a.txt", "a"}, {"Docs 2", "file"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with an empty destination; otherwise files left by the case before
        // would push the new ones to higher numbers.
        fs::remove_all(destination_.path);
        fs::create_directory(destination_.path);
        unpack(zipOf(c.items));
        EXPECT_EQ(filesBelow(destination_.path), c.filed);
    }
}

// An archive over a limit, or one that cannot be unpacked without an entry replacing another,
// is refused whole: nothing is filed, nothing stays in the temporary folder, and the message
// names what was wrong in words a person understands.
TEST_F(ZipUnpackerTest, RefusedArchivesFileNothingAndSayWhy) {
    // Repeats the name with a slash after each level, so folders("x", 2) is "x/x/". The result
    // serves as a folder entry as it stands, or as a prefix for a file name.
    const auto folders = [](const std::string& name, int count) {
        std::string path;
        for (int level = 0; level < count; ++level) path += name + "/";
        return path;
    };
    std::vector<ZipItem> tenThousandAndOne;
    // The bound is inclusive, which gives 10,001 files, one over the limit. The last one is
    // removed again further down to test the limit itself.
    for (int index = 0; index <= 10'000; ++index) {
        tenThousandAndOne.push_back({"Many/" + std::to_string(index) + ".txt", ""});
    }
    // Twelve levels are fine on their own, and so are the twenty around this archive. Together
    // with the folder the archive turns into they make 20 + 1 + 12 = 33, one more than the 32
    // allowed, so depth has to be measured through inner archives.
    const std::string nestedTooDeep =
        PackingFixtures::zipBytes({{folders("y", 12) + "f.txt", "f"}});
    struct Case {
        const char* name;
        std::vector<ZipItem> items;
        Reason reason;
        const char* words;
        ZipUnpacker::Limits limits = {};
    };
    // Each case goes over one limit or rule and expects the reason for that one. The cases without
    // limits of their own run with the defaults, and only the size case lowers the byte limit, to
    // 2,000,000, so that 3,000,000 zeros are enough to cross it. In the last case "Docs" is
    // already a file when "Docs/a.txt" needs it to be a folder.
    const Case cases[] = {
        {"one file 10,000 folders deep (20 KB)",
         {{folders("a", 10'000) + "deep.txt", "deep"}},
         Reason::tooDeep,
         "folders more than 32 levels deep"},
        // 20 folders, the inner archive's own folder and 12 inside it.
        {"an archive inside deepens it",
         {{folders("x", 20) + "inner.zip", nestedTooDeep}},
         Reason::tooDeep,
         "more than 32 levels deep"},
        {"a folder entry too deep",
         {{folders("a", 33), "", ZipItem::Kind::directory}},
         Reason::tooDeep,
         "more than 32 levels deep"},
        {"10,001 files",
         tenThousandAndOne,
         Reason::tooManyEntries,
         "more than 10,000 files and folders"},
        {"120 MB of zeros in 120 KB",
         {{"zeros.bin", std::string(120'000'000, '\0')}},
         Reason::tooCompressed,
         "more than 100 times its own size"},
        {"more than the size limit",
         {{"zeros.bin", std::string(3'000'000, '\0')}},
         Reason::tooLarge,
         "more than 2 MB",
         {.bytes = 2'000'000}},
        {"a folder after a file of its name",
         {{"Docs", "file"}, {"Docs/a.txt", "a"}},
         Reason::nameClash,
         "a file and a folder of the same name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string zip = zipOf(c.items);
        EXPECT_EQ(failureOf(zip, c.limits), c.reason);
        // Only a fragment of the message is looked for here; failureOf has already checked that
        // the thrown error carries the complete one.
        EXPECT_NE(ZipUnpacker::UnpackError::description(c.reason, c.limits).find(c.words),
                  std::string::npos);
        EXPECT_TRUE(namesIn(destination_.path).empty());
        EXPECT_TRUE(temporary_.items().empty());
        EXPECT_TRUE(fs::exists(zip));
    }

    // At the limits themselves everything unpacks.
    tenThousandAndOne.pop_back();
    // All 10,000 files sit in "Many", so there is a single event. The folder has no entry of its
    // own in the archive, and it does not push the number over the limit.
    EXPECT_EQ(unpack(zipOf(tenThousandAndOne)).size(), 1u);
    EXPECT_EQ(namesIn(in("Many")).size(), 10'000u);
    // A file below exactly 32 folders is accepted: the file's own name adds no level.
    EXPECT_EQ(unpack(zipOf({{folders("b", 32) + "f.txt", "f"}})).size(), 1u);
    EXPECT_EQ(PackingFixtures::readFile(in(folders("b", 32) + "f.txt")), "f");
}

TEST_F(ZipUnpackerTest, WorkFolderIsGoneAfterEveryFailure) {
    const std::string notZip = scratch_.file("fake.zip");
    PackingFixtures::writeFile(notZip, "plain text");
    // Plain text under a zip name and a path with no file behind it give the same reason, so
    // callers cannot tell them apart by it.
    EXPECT_EQ(failureOf(notZip), Reason::couldNotOpen);
    EXPECT_EQ(failureOf(scratch_.file("missing.zip")), Reason::couldNotOpen);
    EXPECT_TRUE(temporary_.items().empty());

    // A failure of the mover is passed on unchanged.
    const IndexedFolder gone = folderAt(scratch_.file("Gone"));
    const std::string zip = zipOf({{"a.txt", "a"}});
    try {
        // The archive itself is fine here, so the failure comes only at the filing step, after
        // entries were extracted. The work folder has to be removed on that way out too.
        ZipUnpacker::unpack(zip, gone, mover_);
        ADD_FAILURE() << "unpacking into a missing folder did not fail";
    } catch (const FileMover::MoveError& error) {
        EXPECT_EQ(error.kind(), FileMover::MoveError::Kind::destinationMissing);
    }
    EXPECT_TRUE(temporary_.items().empty());
    EXPECT_TRUE(fs::exists(zip));
}

// An archive still being downloaded (its writer holds it open) is not unpacked; once its writer
// has closed it, it is unpacked at once, and its entries, just written by the unpacking itself,
// are filed at once too.
TEST_F(ZipUnpackerTest, AnArchiveStillBeingWrittenWaitsAndItsEntriesDoNot) {
    // Unlike the fixture's mover, this one is given the settle time explicitly. It shares the
    // store but has a journal of its own.
    FileMover settling(store_, std::make_shared<FilingJournal>(scratch_.file("settling-journal")),
                       std::make_shared<SystemClock>(), FileSystem::local(),
                       FileMover::settleTime);
    const std::string zip = zipOf({{"a.txt", "a"}, {"Scans/", "", ZipItem::Kind::directory},
                                   {"Scans/1.pdf", "1"}});
    {
        // Opened for appending and without truncation, so the zip stays complete and only the open
        // writer stands in the way. The descriptor closes at the end of this block, and the
        // attempt after it must succeed without a wait.
        const FileDescriptor writer(::open(zip.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
        ASSERT_TRUE(writer.valid());
        try {
            ZipUnpacker::unpack(zip, destination_, settling);
            ADD_FAILURE() << "an archive still being written was unpacked";
        } catch (const FileMover::MoveError& error) {
            EXPECT_EQ(error.kind(), FileMover::MoveError::Kind::stillBeingWritten);
        }
        EXPECT_TRUE(namesIn(destination_.path).empty());
        EXPECT_TRUE(temporary_.items().empty());
    }
    // Two top items, a.txt and Scans. Their files were written a moment ago, so a settle time
    // applied to them as well would make this attempt fail.
    EXPECT_EQ(ZipUnpacker::unpack(zip, destination_, settling).size(), 2u);
    EXPECT_EQ(namesIn(destination_.path), (std::vector<std::string>{"Scans", "a.txt"}));
}

// A zip written to while it was unpacked, or held open by a writer by the end, gave less than it
// holds: the attempt ends with the mover's "still being written", so the zip is kept.
TEST_F(ZipUnpackerTest, AZipChangedWhileItWasUnpackedIsKept) {
    const std::string zip = zipOf({{"a.txt", "a"}, {"b.txt", "b"}});
    // One hook interferes during the attempt, the other cleans up after it and does nothing unless
    // a case sets it.
    struct Case {
        std::string what;
        std::function<void()> duringUnpacking;
        std::function<void()> after = [] {};
    };
    // Lives outside the cases because it has to stay open from the middle of the attempt to its
    // end; the second case's cleanup closes it.
    std::unique_ptr<FileDescriptor> writer;
    const Case cases[] = {
        {"written to", [&] { std::ofstream(zip, std::ios::binary | std::ios::app) << "more"; }},
        {"opened for writing",
         [&] {
             writer = std::make_unique<FileDescriptor>(
                 ::open(zip.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
         },
         [&] { writer.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipUnpacker::Progress progress;
        // Runs inside the attempt, before filing, when reading the archive has already begun. A
        // change made before the call would be caught by the check at the start instead.
        progress.beforeFiling = [&](const std::string&) { c.duringUnpacking(); };
        const BatchFiling::ZipOutcome outcome =
            BatchFiling::unpackZip(zip, destination_, mover_, progress);
        c.after();
        // The attempt reports this through its outcome and does not throw, so the caller has both
        // the error and the events of what was filed.
        EXPECT_TRUE(outcome.stillBeingWritten);
        EXPECT_EQ(outcome.error,
                  "in.zip is still being written, so it stays where it is until it is complete.");
        EXPECT_EQ(outcome.progress.events.size(), 2u);  // what it gave is filed
        // Clears the destination for the next round, where the same entries would otherwise be
        // filed as "a 2.txt" and "b 2.txt".
        for (const std::string name : {"a.txt", "b.txt"}) fs::remove(in(name));
    }
    // Nothing interferes this time, so there is no error. The bytes appended in the first case are
    // still at the end of the zip; a change only matters while the archive is being unpacked.
    const BatchFiling::ZipOutcome unchanged = BatchFiling::unpackZip(zip, destination_, mover_, {});
    EXPECT_FALSE(unchanged.error);
    EXPECT_FALSE(unchanged.stillBeingWritten);
    EXPECT_EQ(namesIn(destination_.path), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(ZipUnpackerTest, ARetryFilesOnlyWhatTheFailedAttemptLeft) {
    // Recording the second item fails, as a full disk would: the first item stays filed.
    auto database = std::make_shared<Database>(scratch_.file("failing.sqlite"));
    FileMover mover(std::make_shared<Store>(database),
                    std::make_shared<FilingJournal>(scratch_.file("failing-journal")));
    // The trigger rejects only the event for b.txt, so the failure falls in the middle of the
    // archive, with one item before it and one after it.
    database->exec(
        "CREATE TRIGGER no_b BEFORE INSERT ON events WHEN NEW.source_name = 'b.txt' "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    const std::string zip = zipOf({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}});

    ZipUnpacker::Progress progress;
    // Items are filed in name order: a.txt succeeds, b.txt fails at its record, and c.txt is never
    // reached. Progress is passed by reference, so it can still be read after the exception.
    EXPECT_THROW(ZipUnpacker::unpack(zip, destination_, mover, progress), Database::DBError);
    ASSERT_EQ(progress.events.size(), 1u);
    EXPECT_EQ(progress.events[0].sourceName, "a.txt");
    EXPECT_EQ(progress.filedItems, (std::set<std::string>{"a.txt"}));
    // b.txt is not in the destination, so an item whose event could not be recorded does not stay
    // there.
    EXPECT_EQ(namesIn(destination_.path), (std::vector<std::string>{"a.txt"}));

    database->exec("DROP TRIGGER no_b");
    ZipUnpacker::unpack(zip, destination_, mover, progress);
    // The events are those of this attempt alone, b.txt and c.txt. The set of filed items is what
    // carries over, and it keeps a.txt from being filed again as "a 2.txt".
    ASSERT_EQ(progress.events.size(), 2u);
    EXPECT_EQ(progress.events[0].sourceName, "b.txt");
    EXPECT_EQ(namesIn(destination_.path), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));

    // Everything was filed before: nothing more is filed, and that is no failure.
    ZipUnpacker::unpack(zip, destination_, mover, progress);
    // An attempt with nothing left to do ends normally, unlike an archive with nothing in it,
    // which fails as empty.
    EXPECT_TRUE(progress.events.empty());
    EXPECT_EQ(namesIn(destination_.path).size(), 3u);
}

TEST_F(ZipUnpackerTest, SpecialFilesNamedLikeZipsAreNeitherCountedNorUnpacked) {
    const std::string pipe = scratch_.file("pipe.zip");
    const std::string endless = scratch_.file("zero.zip");
    ASSERT_TRUE(TestSupport::makePipe(pipe) && TestSupport::makeEndlessLink(endless));
    for (const std::string& zip : {pipe, endless}) {
        // Reading a pipe that has no writer can block for ever, so both calls run under a time
        // limit and a hang shows up as a failure. The count must be absent and not zero, because
        // zero stands for a readable archive without files.
        EXPECT_TRUE(TestSupport::returnsWithin(
            std::chrono::seconds(30),
            [zip] { EXPECT_EQ(ZipUnpacker::fileCount(zip), std::nullopt); }, {zip}))
            << zip;
        EXPECT_TRUE(TestSupport::returnsWithin(
            std::chrono::seconds(30),
            [this, zip] { EXPECT_EQ(failureOf(zip), Reason::couldNotOpen); }, {zip}))
            << zip;
    }
    EXPECT_TRUE(temporary_.items().empty());
    EXPECT_TRUE(namesIn(destination_.path).empty());
}

TEST_F(ZipUnpackerTest, SeveralUnpackingsRunAtOnce) {
    constexpr int threadCount = 4;
    constexpr int rounds = 5;
    std::vector<std::string> zips;
    for (int thread = 0; thread < threadCount; ++thread) {
        const std::string inner =
            PackingFixtures::zipBytes({{"Über " + std::to_string(thread), "x"}});
        // The archives are written before any thread starts, each under its own name. The inner
        // zip has the same name in all of them, so the threads compete for "inner", "inner 2" and
        // so on in the shared destination.
        zips.push_back(
            zipOf({{"Café " + std::to_string(thread) + "/note.txt", "n"}, {"inner.zip", inner}},
                  "in" + std::to_string(thread) + ".zip"));
    }
    std::vector<std::thread> threads;
    std::atomic<int> filed{0};
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < rounds; ++round) {
                // An exception that left this function would end the whole test program, because
                // nothing in a thread catches it. The counter is atomic since all threads add to
                // it.
                filed += static_cast<int>(unpack(zips[static_cast<std::size_t>(thread)]).size());
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Each unpacking files two items, the "Café" folder and the expanded inner archive: 4 threads
    // × 5 rounds × 2 = 40. The same number of names on disk means that no item replaced another.
    EXPECT_EQ(filed.load(), threadCount * rounds * 2);
    EXPECT_EQ(namesIn(destination_.path).size(),
              static_cast<std::size_t>(threadCount * rounds * 2));
    // The folder "Café 3" is filed five times, as "Café 3", "Café 3 2" and so on up to "Café 3 5".
    EXPECT_EQ(PackingFixtures::readFile(in("Café 3 5/note.txt")), "n");
    // Which thread gets which "inner" number depends on timing, so the folders are tallied by the
    // file they hold. Each of the four files has to turn up once per round, five times in all.
    std::map<std::string, int> innerNames;  // each expanded inner archive, by what it held
    for (const std::string& name : namesIn(destination_.path)) {
        if (name.starts_with("inner")) ++innerNames[namesIn(in(name)).at(0)];
    }
    const std::map<std::string, int> expected = {
        {"Über 0", rounds}, {"Über 1", rounds}, {"Über 2", rounds}, {"Über 3", rounds}};
    EXPECT_EQ(innerNames, expected);
    EXPECT_TRUE(temporary_.items().empty());
}

TEST(ZipUnpacker, RecognisesZipsAndJunkByName) {
    // Only the last extension decides, in either case. A name that is nothing but ".zip" is a
    // hidden file without an extension, and "zip" has no dot at all.
    EXPECT_TRUE(ZipUnpacker::isZip("/d/notes.ZIP"));
    EXPECT_TRUE(ZipUnpacker::isZip("/d/a.b.zip"));
    EXPECT_FALSE(ZipUnpacker::isZip("/d/zip"));
    EXPECT_FALSE(ZipUnpacker::isZip("/d/.zip"));
    EXPECT_FALSE(ZipUnpacker::isZip("/d/a.zipx"));

    // Whole path components are compared, at any depth: "__MACOSX" makes everything below it junk,
    // while "__MACOSXY" and ".DS_Store.txt" merely begin like junk and are kept.
    EXPECT_TRUE(ZipUnpacker::isJunk("__MACOSX/"));
    EXPECT_TRUE(ZipUnpacker::isJunk("a/__MACOSX/b.pdf"));
    EXPECT_TRUE(ZipUnpacker::isJunk("a/.DS_Store"));
    EXPECT_FALSE(ZipUnpacker::isJunk("a/.DS_Store.txt"));
    EXPECT_FALSE(ZipUnpacker::isJunk("__MACOSXY/a"));
    EXPECT_FALSE(ZipUnpacker::isJunk("report.pdf"));
}

TEST(ZipUnpacker, CountIsAbsentForUnreadableArchives) {
    ScratchFolder scratch;
    const std::string text = scratch.file("text.zip");
    PackingFixtures::writeFile(text, "not a zip");
    // Absent means that the archive could not be read; an archive that holds only junk gives 0
    // instead.
    EXPECT_EQ(ZipUnpacker::fileCount(text), std::nullopt);
    EXPECT_EQ(ZipUnpacker::fileCount(scratch.file("missing.zip")), std::nullopt);
}

// A nested archive expands into a folder named by the one free-name rule, extension and all.
TEST(ZipUnpacker, FreeNameCountsFromTwo) {
    ScratchFolder scratch;
    EXPECT_EQ(FileSystem::local()->freeName(scratch.path(), "photos", false), "photos");
    fs::create_directory(scratch.file("photos"));
    PackingFixtures::writeFile(scratch.file("photos 2"), "");
    // The link points to nothing, but its name is still in use. A check that followed links would
    // take "photos 3" for free.
    fs::create_symlink(scratch.file("nowhere"), scratch.file("photos 3"));
    // A folder, a file and a dangling link occupy the first three names, whatever their kind, so
    // the first free one is "photos 4".
    EXPECT_EQ(FileSystem::local()->freeName(scratch.path(), "photos", false), "photos 4");
    EXPECT_EQ(FileSystem::local()->freeName(scratch.path(), "photos.v1", false), "photos.v1");
}

}  // namespace
}  // namespace qv

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

#include "capture/FileMover.h"
#include "core/TempTree.h"
#include "core/Unprivileged.h"
#include "core/WriterProcess.h"
#include "fakes/FaultyFileSystem.h"
#include "fakes/FixedClock.h"
#include "fakes/RecordedFailures.h"
#include "platform/FileSystem.h"
#include "storage/Database.h"
#include "storage/FilingJournal.h"
#include "storage/Store.h"
#include "support/FileDescriptor.h"
#include "support/Path.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using TestSupport::exists;
using TestSupport::namesIn;
using TestSupport::readFile;
using TestSupport::TempTree;
using Kind = FileMover::MoveError::Kind;

const TimePoint start = std::chrono::system_clock::from_time_t(1'760'000'000);

// A real database in a temporary folder, a store over it, a fixed clock and the mover, with an
// inbox folder of documents and an indexed destination folder "Taxes".
class FileMoverTest : public ::testing::Test {
protected:
    TempTree tree;
    std::shared_ptr<Database> db = std::make_shared<Database>(tree.path("index.sqlite"));
    std::shared_ptr<Store> store = std::make_shared<Store>(db);
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(start);
    std::shared_ptr<FilingJournal> journal =
        std::make_shared<FilingJournal>(tree.path("filing-journal"));
    FileMover mover{store, journal, clock};
    std::string inbox = tree.folder("Downloads");
    IndexedFolder taxes = indexed("Documents/Taxes");

    IndexedFolder indexed(const std::string& relative) {
        IndexedFolder folder;
        folder.path = tree.folder(relative);
        folder.id = folder.path;
        folder.rootID = tree.path("Documents");
        folder.name = Path::lastComponent(folder.path);
        folder.displayPath = "Documents / " + folder.name;
        store->upsertFolder(folder);
        return folder;
    }
    std::string download(const std::string& name, const std::string& content = "") {
        return tree.file("Downloads/" + name, content.empty() ? name : content);
    }
    std::int64_t filedCount(const IndexedFolder& folder) {
        return store->folder(folder.id)->filedCount;
    }
    std::vector<FilingEvent> history() { return store->recentEvents(100); }
    // Makes every insert into the events table fail, as a full disk would.
    void failEventInserts() {
        db->exec(
            "CREATE TRIGGER no_events BEFORE INSERT ON events "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    }
    // Makes every change of a folder's counts fail, as a full disk would.
    void failFolderCounts() {
        db->exec(
            "CREATE TRIGGER no_counts BEFORE UPDATE ON folders "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END;");
    }
    // The journal's note of filing the download `name` into Taxes, as a run that stopped in the
    // middle leaves it.
    FilingJournal::Entry interruptedFiling(const std::string& id, const std::string& name) {
        const std::string origin = inbox + "/" + name;
        return {.event = {.id = id,
                          .timestamp = start,
                          .sourceName = name,
                          .destinationFolderID = taxes.id,
                          .destinationPath = taxes.displayPath,
                          .movedToPath = taxes.path + "/" + name,
                          .originalPath = origin,
                          .action = FilingAction::filed},
                .item = origin};
    }
};

template <typename Call>
std::optional<Kind> moveErrorOf(Call&& call) {
    try {
        call();
    } catch (const FileMover::MoveError& error) {
        return error.kind();
    }
    return std::nullopt;
}

// Expects `call` to refuse, nothing moved, the document `name` as still being written.
void expectStillBeingWritten(const std::function<void()>& call, const std::string& name) {
    try {
        call();
        ADD_FAILURE() << name << " was filed while it was still being written";
    } catch (const FileMover::MoveError& error) {
        EXPECT_EQ(error.kind(), Kind::stillBeingWritten);
        EXPECT_EQ(std::string(error.what()),
                  name + " is still being written, so it stays where it is until it is complete.");
    }
}

TEST_F(FileMoverTest, FilesUnderAFreeName) {
    tree.file("Documents/Taxes/Invoice.pdf");
    tree.file("Documents/Taxes/Invoice 2.pdf");
    tree.file("Documents/Taxes/archive.tar.gz");
    tree.file("Documents/Taxes/README");
    tree.folder("Documents/Taxes/Photos");
    tree.folder("Documents/Taxes/Tool.app");
    tree.folder("Downloads/Photos");
    tree.file("Downloads/Photos/one.jpg", "one");
    tree.folder("Downloads/Tool.app");

    const std::pair<std::string, std::string> cases[] = {
        {"Invoice.pdf", "Invoice 3.pdf"}, {"archive.tar.gz", "archive.tar 2.gz"},
        {"README", "README 2"},           {"Photos", "Photos 2"},
        {"Tool.app", "Tool.app 2"},       {"Fresh.pdf", "Fresh.pdf"},
    };
    for (const auto& [name, expected] : cases) {
        const std::string source = tree.path("Downloads/" + name);
        if (!exists(source)) download(name);
        const FilingEvent event = mover.file(source, taxes);
        EXPECT_EQ(event.movedToPath, taxes.path + "/" + expected) << name;
        EXPECT_TRUE(exists(event.movedToPath)) << name;
        EXPECT_FALSE(exists(source)) << name;
    }
    EXPECT_EQ(readFile(taxes.path + "/Photos 2/one.jpg"), "one");
    EXPECT_EQ(readFile(taxes.path + "/Invoice.pdf"), "x");  // never replaced
}

// A name as long as a folder allows still finds a free name beside its twin, cut short at a
// character, its extension kept.
TEST_F(FileMoverTest, ALongestNameIsFiledBesideItsTwin) {
    std::string stem;
    while (stem.size() + 2 <= Path::maxNameBytes - 4) stem += "\xC3\xA9";  // é
    stem += "x";
    const std::string name = stem + ".pdf";
    ASSERT_EQ(name.size(), Path::maxNameBytes);
    tree.file("Documents/Taxes/" + name, "theirs");
    const FilingEvent event = mover.file(download(name, "mine"), taxes);
    const std::string filed = Path::lastComponent(event.movedToPath);
    EXPECT_EQ(filed, stem.substr(0, stem.size() - 3) + " 2.pdf");
    EXPECT_EQ(readFile(event.movedToPath), "mine");
    EXPECT_EQ(readFile(taxes.path + "/" + name), "theirs");
}

TEST_F(FileMoverTest, RenamesAreSanitisedAndKeepTheExtension) {
    struct Case {
        std::string item;
        std::optional<std::string> rename;
        std::string expected;
    };
    const Case cases[] = {
        {"a.pdf", "Tax: 2024/Q1", "Tax- 2024-Q1.pdf"},
        {"b.pdf", "  Spaced out \t", "Spaced out.pdf"},
        {"c.pdf", std::nullopt, "c.pdf"},
        {"d.pdf", "", "d.pdf"},
        {"notes", "Meeting notes", "Meeting notes"},
        {"e.pdf", "Invoice.pdf", "Invoice.pdf.pdf"},
        {"f.pdf", "   ", "f.pdf"},
        {"g.pdf", "\n\t\r", "g.pdf"},
        {"h.pdf", "Tax\nReturn\x01 2024\x7F", "Tax Return  2024.pdf"},
        {"i.pdf", "Caf\xC3\xA9\xC2\x85 bill\xC2\xA0", "Caf\xC3\xA9  bill.pdf"},
        {"j.pdf", "..", "...pdf"},
        // A name reversed by a direction control shows what it is once filed.
        {"invoice\xE2\x80\xAE" "fdp.exe", std::nullopt, "invoicefdp.exe"},
        {"k.\xE2\x80\xAE" "fdp", std::nullopt, "k.fdp"},
        {"l.pdf", "Invoice \xE2\x81\xA6" "2024\xE2\x81\xA9", "Invoice 2024.pdf"},
        {"\xE2\x80\xAE.pdf", std::nullopt, "\xE2\x80\xAE.pdf"},
        // A rename longer than a folder allows is cut short, keeping the extension.
        {"m.pdf", std::string(300, 'r'), std::string(251, 'r') + ".pdf"},
    };
    for (const auto& c : cases) {
        const FilingEvent event = mover.file(download(c.item), taxes, c.rename);
        EXPECT_EQ(Path::lastComponent(event.movedToPath), c.expected) << c.item;
        EXPECT_EQ(event.sourceName, c.item);
    }
}

TEST_F(FileMoverTest, AFolderRenamedToNothingUsableKeepsItsName) {
    tree.folder("Downloads/Scans 2024");
    for (const std::string rename : {"..", ".", " \n "}) {
        const std::string source = tree.folder("Downloads/Scans 2024");
        const FilingEvent event = mover.file(source, taxes, rename);
        EXPECT_EQ(Path::parent(event.movedToPath), taxes.path) << rename;
        EXPECT_TRUE(Path::lastComponent(event.movedToPath).starts_with("Scans 2024")) << rename;
        EXPECT_TRUE(FileSystem::local()->isFolder(event.movedToPath));
    }
}

TEST(FileMoverSanitize, ReplacesForbiddenAndControlCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"a/b\\c:d?e%f*g|h\"i<j>k", "a-b-c-d-e-f-g-h-i-j-k"},
        {"::", "--"},
        {"\xE3\x80\x80 wide \xE2\x80\x83", "wide"},
        {"line\xE2\x80\xA8sep", "line\xE2\x80\xA8sep"},
        {"\x1B[31mred", "[31mred"},
        {"\tTax\n2024\x7F\xC2\x85 ", "Tax 2024"},
        {"\xC2\xA0name\xE1\x9A\x80", "name"},
        {"bad\xFF\xE2\x80", "bad\xFF\xE2\x80"},
        // Every bidirectional control: ALM, LRM, RLM, LRE, RLE, PDF, LRO, RLO, LRI, RLI, FSI, PDI.
        {"a\xD8\x9C" "b\xE2\x80\x8E" "c\xE2\x80\x8F" "d\xE2\x80\xAA" "e\xE2\x80\xAB"
         "f\xE2\x80\xAC" "g\xE2\x80\xAD" "h\xE2\x80\xAE" "i\xE2\x81\xA6" "j\xE2\x81\xA7"
         "k\xE2\x81\xA8" "l\xE2\x81\xA9" "m",
         "abcdefghijklm"},
        {"\xE2\x80\xAE fdp.exe \xE2\x81\xA9", "fdp.exe"},
        {"", ""},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(FileMover::sanitize(text), expected) << text;
}

TEST_F(FileMoverTest, EventRecordsTheFilingAndCountsIt) {
    const std::string source = download("scan.pdf");
    const FilingEvent event = mover.file(source, taxes, "March rent");
    EXPECT_EQ(event.id.size(), 36U);
    EXPECT_EQ(event.timestamp, start);
    EXPECT_EQ(event.sourceName, "scan.pdf");
    EXPECT_EQ(event.destinationFolderID, taxes.id);
    EXPECT_EQ(event.destinationPath, "Documents / Taxes");
    EXPECT_EQ(event.movedToPath, taxes.path + "/March rent.pdf");
    EXPECT_EQ(event.originalPath, source);
    EXPECT_EQ(event.action, FilingAction::filed);

    const auto stored = history();
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(stored[0].id, event.id);
    EXPECT_EQ(stored[0].movedToPath, event.movedToPath);
    EXPECT_EQ(filedCount(taxes), 1);
    EXPECT_EQ(store->folder(taxes.id)->lastFiledAt, start);
}

TEST_F(FileMoverTest, FilingIntoItsOwnFolderTakesTheNextFreeName) {
    const std::string source = tree.file("Documents/Taxes/Invoice.pdf", "mine");
    const FilingEvent event = mover.file(source, taxes);
    EXPECT_EQ(event.movedToPath, taxes.path + "/Invoice 2.pdf");
    EXPECT_EQ(readFile(event.movedToPath), "mine");
    EXPECT_FALSE(exists(source));
}

TEST_F(FileMoverTest, MissingSourceOrDestinationMovesNothing) {
    const std::string source = download("a.pdf");
    EXPECT_EQ(moveErrorOf([&] { mover.file(inbox + "/gone.pdf", taxes); }), Kind::sourceMissing);

    IndexedFolder deleted = indexed("Documents/Old");
    std::filesystem::remove(deleted.path);
    EXPECT_EQ(moveErrorOf([&] { mover.file(source, deleted); }), Kind::destinationMissing);
    IndexedFolder isFile = deleted;
    isFile.path = tree.file("Documents/plain");
    EXPECT_EQ(moveErrorOf([&] { mover.file(source, isFile); }), Kind::destinationMissing);

    EXPECT_TRUE(exists(source));
    EXPECT_TRUE(history().empty());
    try {
        mover.file(inbox + "/gone.pdf", taxes);
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "The file no longer exists.");
    }
    try {
        mover.file(source, deleted);
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "That folder no longer exists.");
    }
}

TEST_F(FileMoverTest, FolderOutsideTheIndexIsRecordedAllTheSame) {
    IndexedFolder found;
    found.path = tree.folder("Elsewhere/Found");
    found.id = found.path;
    found.displayPath = "Elsewhere / Found";
    const FilingEvent event = mover.file(download("a.pdf"), found);
    EXPECT_TRUE(exists(event.movedToPath));
    EXPECT_EQ(history().size(), 1U);
    EXPECT_FALSE(store->folder(found.id).has_value());
}

// The free name is chosen, then the item is moved: another program that takes the chosen name in
// between must lose nothing, and the document moves on to the next free name. A racer keeps
// creating the next free name while documents are filed.
TEST_F(FileMoverTest, ANameTakenBetweenChoosingAndMovingIsNeverReplaced) {
    std::atomic<bool> racing{true};
    std::atomic<int> racerFiles{0};
    std::thread racer([&] {
        while (racing) {
            const std::string name = FileSystem::local()->freeName(taxes.path, "Invoice.pdf", true);
            const int fd = ::open((taxes.path + "/" + name).c_str(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) continue;
            const std::string content = "racer " + std::to_string(racerFiles++);
            EXPECT_EQ(::write(fd, content.data(), content.size()),
                      static_cast<ssize_t>(content.size()));
            ::close(fd);
        }
    });
    int filed = 0;
    int refused = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string content = "mover " + std::to_string(i);
        const std::string source = download("Invoice.pdf", content);
        try {
            const FilingEvent event = mover.file(source, taxes);
            ++filed;
            EXPECT_FALSE(exists(source));
        } catch (const FileMover::MoveError& error) {
            EXPECT_EQ(error.kind(), Kind::copyFailed);
            EXPECT_EQ(readFile(source), content);  // left where it was
            std::filesystem::remove(source);
            ++refused;
        }
    }
    racing = false;
    racer.join();

    std::map<std::string, int> contents;
    for (const auto& entry : std::filesystem::directory_iterator(taxes.path)) {
        ++contents[readFile(entry.path().string())];
    }
    EXPECT_EQ(contents.size(), static_cast<std::size_t>(filed + racerFiles.load()));
    for (int k = 0; k < racerFiles; ++k) EXPECT_EQ(contents["racer " + std::to_string(k)], 1) << k;
    EXPECT_EQ(store->eventCount(FilingAction::filed), filed);
    EXPECT_EQ(filed + refused, 300);
    EXPECT_GT(filed, refused);  // a taken name makes the mover choose again, not give up
}

TEST_F(FileMoverTest, WhenRecordingFailsTheFileGoesBack) {
    const std::string source = download("receipt.pdf", "receipt");
    failEventInserts();
    EXPECT_THROW(mover.file(source, taxes, "Renamed"), DBError);
    EXPECT_EQ(readFile(source), "receipt");
    EXPECT_FALSE(exists(taxes.path + "/Renamed.pdf"));
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(filedCount(taxes), 0);
    EXPECT_FALSE(mover.producedRecently(taxes.path + "/Renamed.pdf"));
}

// Once the event is stored the filing can be put back, so a failure to count it on the folder
// leaves the document filed and is reported as it is.
TEST_F(FileMoverTest, WhenOnlyCountingFailsTheFilingStands) {
    const std::string source = download("receipt.pdf", "receipt");
    failFolderCounts();
    EXPECT_THROW(mover.file(source, taxes), DBError);
    ASSERT_EQ(history().size(), 1U);
    EXPECT_EQ(readFile(history()[0].movedToPath), "receipt");
    EXPECT_EQ(filedCount(taxes), 0);
    EXPECT_NO_THROW(mover.undo(history()[0]));
    EXPECT_EQ(readFile(source), "receipt");
}

// A folder the user may not write into refuses the move: the document stays where it was, whole,
// nothing is recorded and no note is left behind; the same holds for a put-back into a folder
// that became read-only. The mover runs as "nobody" so that the modes count also under root.
TEST_F(FileMoverTest, AFolderThatCannotBeWrittenIntoKeepsTheDocumentWhereItWas) {
    namespace fs = std::filesystem;
    const std::string source = download("receipt.pdf", "receipt");
    const std::string journalFolder = tree.folder("filing-journal");
    for (const std::string& open : {tree.root(), inbox, journalFolder, tree.path("Documents")})
        fs::permissions(open, fs::perms::all);
    fs::permissions(taxes.path, fs::perms(0555));
    fs::permissions(source, fs::perms(0666));

    std::optional<Kind> refused;
    TestSupport::runUnprivileged(
        [&] { refused = moveErrorOf([&] { mover.file(source, taxes); }); });
    EXPECT_EQ(refused, Kind::copyFailed);
    EXPECT_EQ(readFile(source), "receipt");
    EXPECT_TRUE(namesIn(taxes.path).empty());
    EXPECT_TRUE(history().empty());
    EXPECT_EQ(filedCount(taxes), 0);
    EXPECT_TRUE(journal->pending().empty());

    // Filed, then Downloads turns read-only: putting it back is refused and it stays filed.
    fs::permissions(taxes.path, fs::perms::all);
    FilingEvent filed;
    TestSupport::runUnprivileged([&] { filed = mover.file(source, taxes); });
    fs::permissions(inbox, fs::perms(0555));
    TestSupport::runUnprivileged([&] { refused = moveErrorOf([&] { mover.undo(filed); }); });
    EXPECT_EQ(refused, Kind::copyFailed);
    EXPECT_EQ(readFile(filed.movedToPath), "receipt");
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(history().size(), 1U);
    EXPECT_TRUE(journal->pending().empty());
    fs::permissions(inbox, fs::perms::all);
}

TEST_F(FileMoverTest, PutBackReturnsTheFileAndRecordsIt) {
    const std::string source = download("scan.pdf", "scan");
    const FilingEvent filed = mover.file(source, taxes, "Scan 2024");
    clock->advance(60s);
    const FilingEvent back = mover.undo(filed);
    EXPECT_EQ(readFile(source), "scan");
    EXPECT_FALSE(exists(filed.movedToPath));
    EXPECT_EQ(back.action, FilingAction::undone);
    EXPECT_EQ(back.timestamp, start + 60s);
    EXPECT_EQ(back.movedToPath, source);
    EXPECT_EQ(back.originalPath, filed.movedToPath);
    EXPECT_EQ(back.sourceName, "scan.pdf");
    EXPECT_EQ(back.destinationFolderID, taxes.id);
    EXPECT_EQ(back.destinationPath, filed.destinationPath);
    EXPECT_NE(back.id, filed.id);
    EXPECT_EQ(history().size(), 2U);
    EXPECT_EQ(filedCount(taxes), 1);  // a put-back does not count down
}

TEST_F(FileMoverTest, AStandInRecordsTheItemItReplacesAndGoesBackThere) {
    // A shrunk copy filed for a caught file: the history names the caught file, so a put-back
    // returns the document where the user had it, under its name.
    const std::string caught = download("scan.pdf", "original");
    const std::string copy = tree.file("tmp/0A1B-copy.pdf", "smaller");
    const FilingEvent filed = mover.file(copy, taxes, "scan", caught);
    EXPECT_EQ(filed.originalPath, caught);
    EXPECT_EQ(filed.sourceName, "scan.pdf");
    EXPECT_EQ(readFile(filed.movedToPath), "smaller");

    std::filesystem::remove(caught);
    clock->advance(1s);
    const FilingEvent back = mover.undo(filed);
    EXPECT_EQ(back.movedToPath, caught);
    EXPECT_EQ(readFile(caught), "smaller");
    EXPECT_FALSE(exists(copy));
}

TEST_F(FileMoverTest, PutBackRecreatesTheFolderOfOriginAndTakesAFreeName) {
    const std::string deep = tree.file("Downloads/Mail/2024/bill.pdf", "bill");
    const FilingEvent first = mover.file(deep, taxes);
    std::filesystem::remove_all(tree.path("Downloads/Mail"));
    clock->advance(1s);
    mover.undo(first);
    EXPECT_EQ(readFile(deep), "bill");
    clock->advance(1s);

    const std::string source = download("bill.pdf", "filed");
    const FilingEvent second = mover.file(source, taxes);
    download("bill.pdf", "new download");
    const FilingEvent back = mover.undo(second);
    EXPECT_EQ(back.movedToPath, inbox + "/bill 2.pdf");
    EXPECT_EQ(readFile(inbox + "/bill 2.pdf"), "filed");
    EXPECT_EQ(readFile(source), "new download");
}

TEST_F(FileMoverTest, PutBackOfAFileThatIsGoneRecordsNothing) {
    const FilingEvent filed = mover.file(download("a.pdf"), taxes);
    std::filesystem::remove(filed.movedToPath);
    EXPECT_EQ(moveErrorOf([&] { mover.undo(filed); }), Kind::sourceMissing);
    EXPECT_EQ(store->eventCount(FilingAction::undone), 0);
}

TEST_F(FileMoverTest, AFilingCanBePutBackOnlyOnce) {
    const std::string source = download("a.pdf", "first");
    const FilingEvent filed = mover.file(source, taxes);
    clock->advance(5s);
    mover.undo(filed);
    // Something else now lies where the document had been filed: it must not be moved.
    tree.file("Documents/Taxes/a.pdf", "someone else's");
    clock->advance(5s);
    try {
        mover.undo(filed);
        ADD_FAILURE() << "a second put-back was allowed";
    } catch (const FileMover::MoveError& error) {
        EXPECT_EQ(error.kind(), Kind::alreadyPutBack);
        EXPECT_STREQ(error.what(), "This filing was already put back.");
    }
    EXPECT_EQ(readFile(taxes.path + "/a.pdf"), "someone else's");
    EXPECT_EQ(readFile(source), "first");
    EXPECT_EQ(store->eventCount(FilingAction::undone), 1);

    // Filing the document again to the same place makes a new filing that can be put back.
    std::filesystem::remove(taxes.path + "/a.pdf");
    const FilingEvent again = mover.file(source, taxes);
    ASSERT_EQ(again.movedToPath, filed.movedToPath);
    clock->advance(5s);
    EXPECT_NO_THROW(mover.undo(again));
}

TEST_F(FileMoverTest, WhenRecordingAPutBackFailsTheFileStaysFiled) {
    const std::string source = download("a.pdf", "doc");
    const FilingEvent filed = mover.file(source, taxes);
    failEventInserts();
    EXPECT_THROW(mover.undo(filed), DBError);
    EXPECT_EQ(readFile(filed.movedToPath), "doc");
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(store->eventCount(FilingAction::undone), 0);
    EXPECT_FALSE(mover.producedRecently(source));
}

// A filed document deleted at its place, and another filed under the same name: putting back the
// first must not move the second, which its own filing still points at.
TEST_F(FileMoverTest, PutBackRefusesAnItemThatIsNotTheFiledOne) {
    struct Case {
        const char* name;
        std::function<void(const std::string& filedPath)> afterFiling;
    };
    const std::vector<Case> cases{
        {"another document filed under the name",
         [&](const std::string& filedPath) {
             std::filesystem::remove(filedPath);
             clock->advance(1s);
             // Of another size: the file system may give it the deleted one's item number.
             mover.file(download("Invoice.pdf", "invoice B, two pages"), taxes);
         }},
        {"the document rewritten in place to another size",
         [&](const std::string& filedPath) {
             std::ofstream(filedPath, std::ios::binary | std::ios::app) << " and more";
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const FilingEvent filed = mover.file(download("Invoice.pdf", "invoice A"), taxes);
        ASSERT_EQ(filed.movedToPath, taxes.path + "/Invoice.pdf");
        test.afterFiling(filed.movedToPath);
        const std::string there = readFile(filed.movedToPath);
        clock->advance(1s);
        try {
            mover.undo(filed);
            ADD_FAILURE() << "the item was put back";
        } catch (const FileMover::MoveError& error) {
            EXPECT_EQ(error.kind(), Kind::notFiledItem);
            EXPECT_EQ(error.path(), filed.movedToPath);
            EXPECT_EQ(std::string(error.what()),
                      filed.movedToPath +
                          " isn't the item that was filed there any more, so it "
                          "was left where it is.");
        }
        EXPECT_EQ(readFile(filed.movedToPath), there);
        EXPECT_FALSE(exists(filed.originalPath));
        std::filesystem::remove(filed.movedToPath);
    }
}

TEST_F(FileMoverTest, PutBackMovesTheFiledItemEvenAfterItWasTouched) {
    const FilingEvent filed = mover.file(download("Invoice.pdf", "invoice"), taxes);
    // Its times changed, its size did not: it is still the item that was filed.
    std::filesystem::last_write_time(filed.movedToPath,
                                     std::filesystem::file_time_type::clock::now());
    clock->advance(1s);
    EXPECT_NO_THROW(mover.undo(filed));
    EXPECT_EQ(readFile(filed.originalPath), "invoice");
}

// Histories written before items' identities were kept: a put-back moves what is at the place.
TEST_F(FileMoverTest, AFilingRecordedWithoutItsItemIsPutBackAsBefore) {
    const FilingEvent filed = mover.file(download("Invoice.pdf", "invoice A"), taxes);
    db->exec("DELETE FROM filed_items");
    EXPECT_FALSE(store->movedItem(filed.id));
    std::filesystem::remove(filed.movedToPath);
    TempTree::writeFile(filed.movedToPath, "invoice B, longer");
    clock->advance(1s);
    EXPECT_NO_THROW(mover.undo(filed));
    EXPECT_EQ(readFile(filed.originalPath), "invoice B, longer");
}

TEST_F(FileMoverTest, RemembersItsOwnMovesForAFewSeconds) {
    const std::string source = download("a.pdf");
    const FilingEvent filed = mover.file(source, taxes);
    EXPECT_TRUE(mover.producedRecently(filed.movedToPath));
    EXPECT_FALSE(mover.producedRecently(source));
    clock->advance(FileMover::ownMovesMemory + 1s);
    EXPECT_FALSE(mover.producedRecently(filed.movedToPath));
    const FilingEvent back = mover.undo(filed);
    EXPECT_TRUE(mover.producedRecently(back.movedToPath));
}

// Moves between two file systems copy, then remove the source; a failed copy leaves nothing.
class CrossDeviceTest : public FileMoverTest {
protected:
    void SetUp() override {
        struct stat shm {};
        struct stat here {};
        if (::stat("/dev/shm", &shm) != 0 || ::stat(tree.root().c_str(), &here) != 0 ||
            shm.st_dev == here.st_dev || ::access("/dev/shm", W_OK) != 0) {
            GTEST_SKIP() << "no second writable file system at /dev/shm";
        }
        char pattern[] = "/dev/shm/qv-move-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        other = pattern;
    }
    void TearDown() override {
        if (!other.empty()) std::filesystem::remove_all(other);
    }
    std::string other;
};

TEST_F(CrossDeviceTest, MovesAFileAndAFolderAcross) {
    const std::string file = other + "/report.pdf";
    TestSupport::TempTree::writeFile(file, "report");
    ::chmod(file.c_str(), 0640);
    const timespec old[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
    ::utimensat(AT_FDCWD, file.c_str(), old, 0);
    const std::string origin = "https://example.com/report.pdf";
    const bool tagged =
        ::setxattr(file.c_str(), "user.xdg.origin.url", origin.data(), origin.size(), 0) == 0;
    const FilingEvent event = mover.file(file, taxes);
    EXPECT_FALSE(exists(file));
    EXPECT_EQ(readFile(event.movedToPath), "report");
    if (tagged) {
        char value[64] = {};
        const ssize_t length =
            ::getxattr(event.movedToPath.c_str(), "user.xdg.origin.url", value, sizeof value);
        EXPECT_EQ(std::string(value, length > 0 ? static_cast<std::size_t>(length) : 0U), origin);
    }
    struct stat moved {};
    ASSERT_EQ(::stat(event.movedToPath.c_str(), &moved), 0);
    EXPECT_EQ(moved.st_mode & 07777, 0640U);
    EXPECT_EQ(moved.st_mtim.tv_sec, 1'600'000'000);

    std::filesystem::create_directories(other + "/Album/inner");
    TestSupport::TempTree::writeFile(other + "/Album/inner/photo.jpg", "photo");
    std::filesystem::create_symlink("inner/photo.jpg", other + "/Album/cover.jpg");
    const FilingEvent folder = mover.file(other + "/Album", taxes);
    EXPECT_FALSE(exists(other + "/Album"));
    EXPECT_EQ(readFile(folder.movedToPath + "/inner/photo.jpg"), "photo");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.movedToPath + "/cover.jpg"));
    EXPECT_EQ(readFile(folder.movedToPath + "/cover.jpg"), "photo");
    EXPECT_EQ(namesIn(taxes.path), (std::vector<std::string>{"Album", "report.pdf"}));

    mover.undo(event);  // and back across
    EXPECT_EQ(readFile(file), "report");
}

TEST_F(CrossDeviceTest, AFailedCopyIsRemovedAndTheSourceStays) {
    std::filesystem::create_directories(other + "/Mixed");
    TestSupport::TempTree::writeFile(other + "/Mixed/a.txt", "a");
    ASSERT_EQ(::mkfifo((other + "/Mixed/pipe").c_str(), 0600), 0);  // cannot be copied
    EXPECT_EQ(moveErrorOf([&] { mover.file(other + "/Mixed", taxes); }), Kind::copyFailed);
    EXPECT_EQ(readFile(other + "/Mixed/a.txt"), "a");
    EXPECT_TRUE(namesIn(taxes.path).empty());
    EXPECT_TRUE(history().empty());

    // A name already taken across file systems is refused too.
    TestSupport::TempTree::writeFile(other + "/x.pdf", "mine");
    tree.file("Documents/Taxes/x.pdf", "theirs");
    EXPECT_EQ(FileSystem::local()->moveNoReplace(other + "/x.pdf", taxes.path + "/x.pdf"),
              std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(readFile(other + "/x.pdf"), "mine");
    EXPECT_EQ(readFile(taxes.path + "/x.pdf"), "theirs");
    EXPECT_EQ(namesIn(taxes.path), std::vector<std::string>{"x.pdf"});
}

// Moves between two folders made to copy, as between two file systems, on one real file system
// whose writes fail or act on purpose: what happens in the middle of a copy, every time.
class CopyingMoveTest : public FileMoverTest {
protected:
    CopyingMoveTest() { files->actAcrossFileSystems(true); }

    std::shared_ptr<FaultyFileSystem> files = std::make_shared<FaultyFileSystem>();
    FileMover copyingMover{store, journal, clock, files};
};

TEST_F(CopyingMoveTest, MovesAFolderWhole) {
    const std::string album = tree.folder("Downloads/Album");
    tree.file("Downloads/Album/scans/1.jpg", "one");
    tree.file("Downloads/Album/cover.jpg", "cover");
    const FilingEvent event = copyingMover.file(album, taxes);
    EXPECT_GE(files->writes(), 2);  // it was copied, not renamed
    EXPECT_FALSE(exists(album));
    EXPECT_EQ(readFile(event.movedToPath + "/scans/1.jpg"), "one");
    EXPECT_EQ(readFile(event.movedToPath + "/cover.jpg"), "cover");
    EXPECT_EQ(namesIn(taxes.path), std::vector<std::string>{"Album"});
}

TEST_F(CopyingMoveTest, AFileThatReachesAFolderDuringItsCopyIsKept) {
    const std::string album = tree.folder("Downloads/Album");
    for (int index = 0; index < 3; ++index) {
        tree.file("Downloads/Album/scans/" + std::to_string(index) + ".jpg", "page");
    }
    // Once the first scan is copied, a new file arrives in the folder being moved.
    files->afterWrite(1, [&] { TempTree::writeFile(album + "/late.txt", "late"); });
    const FilingEvent event = copyingMover.file(album, taxes);
    EXPECT_EQ(readFile(event.movedToPath + "/scans/2.jpg"), "page");
    EXPECT_EQ(readFile(album + "/late.txt"), "late");  // not in the copy: it stays
    EXPECT_FALSE(exists(event.movedToPath + "/late.txt"));
    EXPECT_FALSE(exists(album + "/scans"));  // what the copy holds is gone from the source
}

TEST_F(CopyingMoveTest, AFileChangedInAnyWayDuringItsCopyStaysWhereItIs) {
    struct Case {
        std::string what;
        std::function<void(const std::string& path)> change;
    };
    const Case cases[] = {
        {"written to",
         [](const std::string& path) {
             std::ofstream(path, std::ios::binary | std::ios::app) << "end";
         }},
        // Neither its size nor its modification time tells these apart, only the change time.
        {"rewritten in place with its old time",
         [](const std::string& path) {
             struct stat before {};
             ::stat(path.c_str(), &before);
             std::fstream(path, std::ios::binary | std::ios::in | std::ios::out) << "V";
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, path.c_str(), times, 0);
         }},
        {"replaced by another file of the same size and time",
         [](const std::string& path) {
             struct stat before {};
             ::stat(path.c_str(), &before);
             TempTree::writeFile(path + ".new", std::string(3 << 20, 'w'));
             const timespec times[2] = {before.st_atim, before.st_mtim};
             ::utimensat(AT_FDCWD, (path + ".new").c_str(), times, 0);
             std::filesystem::rename(path + ".new", path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string video = download("video.mp4", std::string(3 << 20, 'v'));
        const std::string original = readFile(video);
        files->afterWrite(1, [&] { c.change(video); });
        expectStillBeingWritten([&] { copyingMover.file(video, taxes); }, "video.mp4");
        EXPECT_TRUE(exists(video));
        EXPECT_NE(readFile(video), original) << "the change did not happen";
        EXPECT_TRUE(namesIn(taxes.path).empty());  // no copy, complete or not
        EXPECT_TRUE(history().empty());
        EXPECT_TRUE(journal->pending().empty());
        std::filesystem::remove(video);
    }
}

// A file that a writer holds open when its copy to another file system begins, or opens while
// it is copied, stays whole where it is.
TEST_F(CopyingMoveTest, AFileHeldOpenForWritingIsNotRemovedAfterItsCopy) {
    const std::string video = download("video.mp4", std::string(3 << 20, 'v'));
    const auto holdOpen = [](const std::string& path) {
        return std::make_unique<FileDescriptor>(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
    };
    std::unique_ptr<FileDescriptor> held;
    for (const bool duringCopy : {false, true}) {
        SCOPED_TRACE(duringCopy ? "opened during the copy" : "held from the start");
        if (duringCopy) {
            files->afterWrite(1, [&] { held = holdOpen(video); });
        } else {
            held = holdOpen(video);
        }
        EXPECT_EQ(files->moveNoReplace(video, taxes.path + "/video.mp4"),
                  std::make_error_code(std::errc::device_or_resource_busy));
        EXPECT_EQ(std::filesystem::file_size(video), 3u << 20);
        EXPECT_TRUE(namesIn(taxes.path).empty());  // no copy, complete or not
        held.reset();
    }

    // A folder holding a file held open is not moved; one whose file was opened while it was
    // copied moves, and that file stays where it was as well.
    const std::string album = tree.folder("Downloads/Album");
    tree.file("Downloads/Album/scan.pdf", "half a scan");
    held = holdOpen(album + "/scan.pdf");
    EXPECT_EQ(files->moveNoReplace(album, taxes.path + "/Album"),
              std::make_error_code(std::errc::device_or_resource_busy));
    EXPECT_TRUE(namesIn(taxes.path).empty());
    held.reset();
    files->afterWrite(1, [&] { held = holdOpen(album + "/scan.pdf"); });
    EXPECT_FALSE(files->moveNoReplace(album, taxes.path + "/Album"));
    EXPECT_EQ(readFile(taxes.path + "/Album/scan.pdf"), "half a scan");
    EXPECT_EQ(readFile(album + "/scan.pdf"), "half a scan");  // it stays, and so does its folder
}

// Appends to a file from a thread of its own, a block at a time, holding it open throughout, as
// a browser saving a download does, until it goes.
class GrowingFile {
public:
    explicit GrowingFile(std::string path)
        : path_(std::move(path)), file_(path_, std::ios::binary | std::ios::app) {
        file_ << "%PDF-1.7\n" << std::flush;
        writer_ = std::thread([this] {
            while (!stop_) {
                file_ << std::string(4096, 'g') << std::flush;
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~GrowingFile() { stop(); }

private:
    void stop() {
        stop_ = true;
        if (writer_.joinable()) writer_.join();
        file_.close();
    }

    std::string path_;
    std::ofstream file_;
    std::atomic<bool> stop_ = false;
    std::thread writer_;
};

// A document whose writer holds it open is not filed, on one file system or across two, even
// when the writer pauses for longer than any settle time; once the writer closes it, it is filed
// whole at once.
TEST_F(CrossDeviceTest, ADocumentStillBeingWrittenIsFiledOnlyOnceComplete) {
    FileMover settling{store, journal, clock, FileSystem::local(), FileMover::settleTime};
    const std::string block(200'000, 's');
    std::size_t filed = 0;
    for (const std::string& folder : {inbox, other}) {
        SCOPED_TRACE(folder);
        const std::string path = folder + "/Statement.pdf";
        TestSupport::WriterProcess writer(path);
        writer.write("%PDF-1.7\n" + block);
        // A stalled download: nothing written for longer than the settle time, still open.
        std::this_thread::sleep_for(FileMover::settleTime + 500ms);
        expectStillBeingWritten([&] { settling.file(path, taxes); }, "Statement.pdf");
        EXPECT_TRUE(settling.stillBeingWritten(path));
        EXPECT_TRUE(namesIn(taxes.path).empty());
        EXPECT_EQ(history().size(), filed);
        EXPECT_TRUE(journal->pending().empty());

        writer.write(block + "%%EOF");
        writer.finish();
        const std::string whole = readFile(path);
        const FilingEvent event = settling.file(path, taxes);  // at once: no settle wait
        ++filed;
        EXPECT_FALSE(exists(path));
        EXPECT_EQ(readFile(event.movedToPath), whole);
        EXPECT_EQ(whole.size(), 9 + 2 * block.size() + 5);
        std::filesystem::remove(event.movedToPath);
    }
}

// Where the system cannot tell who writes a file (no leases, as on NFS or FUSE), a document
// written within the settle time waits for it, and one left alone longer is filed.
TEST_F(FileMoverTest, WhereWritersCannotBeToldADocumentWaitsForTheSettleTime) {
    const auto files = std::make_shared<FaultyFileSystem>();
    files->refuseLeases(true);
    FileMover settling{store, journal, clock, files, FileMover::settleTime};
    const std::string fresh = download("fresh.pdf", "just written");
    expectStillBeingWritten([&] { settling.file(fresh, taxes); }, "fresh.pdf");
    std::filesystem::last_write_time(
        fresh, std::filesystem::last_write_time(fresh) - 2 * FileMover::settleTime);
    EXPECT_EQ(readFile(settling.file(fresh, taxes).movedToPath), "just written");

    // Where it can tell, a document just written and closed goes at once.
    EXPECT_NO_THROW(FileMover(store, journal, clock, FileSystem::local(), FileMover::settleTime)
                        .file(download("closed.pdf", "closed"), taxes));
    EXPECT_EQ(namesIn(taxes.path), (std::vector<std::string>{"closed.pdf", "fresh.pdf"}));
}

// A folder still being filled waits as a file does; a shrunk copy waits for the document it
// stands in for, being complete only when that is.
TEST_F(FileMoverTest, AFolderBeingFilledOrAStandInForAGrowingDocumentWaits) {
    FileMover settling{store, journal, clock, FileSystem::local(), FileMover::settleTime};
    const auto settle = [](const std::string& path) {
        const timespec old[2] = {{1'600'000'000, 0}, {1'600'000'000, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
    };
    const std::string album = tree.folder("Downloads/Album");
    tree.folder("Downloads/Album/scans");
    settle(album);
    settle(tree.path("Downloads/Album/scans"));
    {
        GrowingFile growing(album + "/scans/3.jpg");
        EXPECT_EQ(moveErrorOf([&] { settling.file(album, taxes); }), Kind::stillBeingWritten);
    }
    const std::string shrunk = tree.file("shrunk.pdf", "small");
    settle(shrunk);
    {
        GrowingFile original(inbox + "/scan.pdf");
        EXPECT_EQ(moveErrorOf([&] {
                      settling.file(shrunk, taxes, std::nullopt, inbox + "/scan.pdf");
                  }),
                  Kind::stillBeingWritten);
    }
    EXPECT_TRUE(namesIn(taxes.path).empty());
    EXPECT_TRUE(history().empty());

    // Settled, both go; an item this application wrote itself goes at once.
    for (const std::string& path : {album, album + "/scans", album + "/scans/3.jpg",
                                    inbox + "/scan.pdf"}) {
        settle(path);
    }
    EXPECT_NO_THROW(settling.file(album, taxes));
    EXPECT_NO_THROW(settling.file(shrunk, taxes, std::nullopt, inbox + "/scan.pdf"));
    const std::string fresh = download("unpacked.txt", "fresh");
    EXPECT_NO_THROW(settling.file(fresh, taxes, std::nullopt, std::nullopt,
                                  FileMover::SettleCheck::skipped));
    EXPECT_EQ(namesIn(taxes.path),
              (std::vector<std::string>{"Album", "shrunk.pdf", "unpacked.txt"}));
}

TEST_F(CopyingMoveTest, AWriteThatFailsLeavesNoPartialCopyAndSaysWhy) {
    const std::string album = tree.folder("Downloads/Album");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        tree.file("Downloads/Album/" + std::string(name), name);
    files->failWrite(2);
    try {
        copyingMover.file(album, taxes);
        ADD_FAILURE() << "the move succeeded";
    } catch (const FileMover::MoveError& error) {
        EXPECT_EQ(error.kind(), Kind::copyFailed);
        EXPECT_STREQ(error.what(), "Couldn't move the file: No space left on device");
    }
    EXPECT_TRUE(namesIn(taxes.path).empty());  // the hidden partial copy is gone too
    EXPECT_EQ(namesIn(album), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_TRUE(history().empty());

    // The next move, with no failure, goes through; put back, it copies back.
    const FilingEvent event = copyingMover.file(album, taxes);
    EXPECT_EQ(readFile(event.movedToPath + "/b.jpg"), "b.jpg");
    clock->advance(1s);
    copyingMover.undo(event);
    EXPECT_EQ(readFile(album + "/c.jpg"), "c.jpg");
    EXPECT_TRUE(namesIn(taxes.path).empty());
}

// When the filing cannot be recorded and the document cannot go back either, it stays where it
// went: the error says where, and the next start records it.
TEST_F(CopyingMoveTest, WhenRecordingAndMovingBackFailTheErrorSaysWhereTheFileIs) {
    const std::string source = download("receipt.pdf", "receipt");
    failEventInserts();
    files->failWrite(2);  // the first write copies the document over, the second would copy it back
    std::string where;
    try {
        copyingMover.file(source, taxes);
        ADD_FAILURE() << "the filing succeeded";
    } catch (const FileMover::MoveError& error) {
        EXPECT_EQ(error.kind(), Kind::unrecorded);
        where = error.path();
        EXPECT_EQ(std::string(error.what()),
                  where +
                      " was moved, but the move couldn't be recorded (sqlite step failed: "
                      "database or disk is full) or undone. It stays there and is recorded "
                      "at the next start.");
    }
    EXPECT_EQ(where, taxes.path + "/receipt.pdf");
    EXPECT_EQ(readFile(where), "receipt");
    EXPECT_FALSE(exists(source));
    EXPECT_EQ(journal->pending().size(), 1U);

    // While the store still fails, the next start says so again and keeps the note.
    const FileMover::Recovery failing = copyingMover.finishInterrupted();
    ASSERT_EQ(failing.unrecorded.size(), 1U);
    EXPECT_EQ(failing.unrecorded.front().path(), where);
    EXPECT_EQ(journal->pending().size(), 1U);

    db->exec("DROP TRIGGER no_events");
    const FileMover::Recovery recovery = copyingMover.finishInterrupted();
    ASSERT_EQ(recovery.recorded.size(), 1U);
    EXPECT_TRUE(recovery.unrecorded.empty());
    ASSERT_EQ(history().size(), 1U);
    EXPECT_EQ(history()[0].movedToPath, where);
    EXPECT_EQ(history()[0].originalPath, source);
    EXPECT_EQ(filedCount(taxes), 1);
    EXPECT_TRUE(journal->pending().empty());
    clock->advance(1s);
    copyingMover.undo(history()[0]);
    EXPECT_EQ(readFile(source), "receipt");
}

// The states a crash can leave a move in, made by hand: the journal's note, and the document in
// one or both places. Start-up leaves each document in one place, recorded where it moved.
TEST_F(FileMoverTest, StartUpFinishesOrDropsEachInterruptedMove) {
    enum class Where { origin, target, both, bothDiffering };
    struct Case {
        const char* name;
        Where where;
        bool alreadyRecorded;
        bool partialCopyLeft;
        bool expectRecorded;
    };
    const std::vector<Case> cases{
        {"noted, nothing moved", Where::origin, false, true, false},
        {"moved, not recorded", Where::target, false, false, true},
        {"copied across, original still there", Where::both, false, false, true},
        {"another item took the target", Where::bothDiffering, false, false, false},
        {"recorded, note not yet cleared", Where::target, true, false, true},
    };
    int index = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string name = "doc " + std::to_string(++index) + ".pdf";
        const FilingJournal::Entry entry = interruptedFiling("EVENT-" + std::to_string(index), name);
        const std::string& origin = entry.item;
        const std::string& target = entry.event.movedToPath;
        ASSERT_FALSE(journal->note(entry));
        if (test.where != Where::target) TempTree::writeFile(origin, name);
        if (test.where != Where::origin)
            TempTree::writeFile(target, test.where == Where::bothDiffering ? "other" : name);
        if (test.alreadyRecorded) store->appendEvent(entry.event);
        if (test.partialCopyLeft) TempTree::writeFile(taxes.path + "/.quorvantel-move-X", "par");

        const std::int64_t countBefore = filedCount(taxes);
        const FileMover::Recovery recovery = mover.finishInterrupted();
        EXPECT_TRUE(recovery.unrecorded.empty());
        EXPECT_TRUE(journal->pending().empty());
        EXPECT_FALSE(exists(taxes.path + "/.quorvantel-move-X"));
        EXPECT_EQ(store->hasEvent(entry.event.id), test.expectRecorded);
        if (test.expectRecorded) {
            EXPECT_FALSE(exists(origin));
            EXPECT_EQ(readFile(target), name);
            EXPECT_EQ(filedCount(taxes), countBefore + (test.alreadyRecorded ? 0 : 1));
            if (!test.alreadyRecorded) {
                EXPECT_EQ(recovery.recorded, std::vector<FilingEvent>{entry.event});
                EXPECT_TRUE(store->movedItem(entry.event.id));
            }
        } else {
            EXPECT_EQ(recovery.leftUndone, 1U);
            EXPECT_EQ(readFile(origin), name);
            EXPECT_EQ(filedCount(taxes), countBefore);
        }
    }
    EXPECT_EQ(store->eventCount(FilingAction::filed), 3);
}

// A filing finished at start-up stands even when its folder's count cannot be stored; that
// failure is logged.
TEST_F(FileMoverTest, StartUpLogsACountItCannotStore) {
    const RecordedFailures failures;
    const FilingJournal::Entry entry = interruptedFiling("EVENT", "doc.pdf");
    ASSERT_FALSE(journal->note(entry));
    TempTree::writeFile(entry.event.movedToPath, "doc");
    failFolderCounts();
    const FileMover::Recovery recovery = mover.finishInterrupted();
    EXPECT_EQ(recovery.recorded, std::vector<FilingEvent>{entry.event});
    EXPECT_TRUE(store->hasEvent(entry.event.id));
    EXPECT_TRUE(journal->pending().empty());
    EXPECT_EQ(filedCount(taxes), 0);
    EXPECT_EQ(failures.lines(),
              std::vector<std::string>{
                  "Couldn't count a filing finished at start-up on its folder: "
                  "sqlite step failed: database or disk is full"});
}

// A put-back cut short after the document went back: its event is recorded, so the filing reads
// as put back and cannot be put back twice.
TEST_F(FileMoverTest, StartUpRecordsAPutBackThatWasCutShort) {
    const FilingEvent filed = mover.file(download("scan.pdf", "scan"), taxes);
    const FilingJournal::Entry entry{.event = {.id = "PUT-BACK",
                                               .timestamp = start + 1s,
                                               .sourceName = filed.sourceName,
                                               .destinationFolderID = filed.destinationFolderID,
                                               .destinationPath = filed.destinationPath,
                                               .movedToPath = filed.originalPath,
                                               .originalPath = filed.movedToPath,
                                               .action = FilingAction::undone},
                                     .item = filed.movedToPath};
    ASSERT_FALSE(journal->note(entry));
    std::filesystem::rename(filed.movedToPath, filed.originalPath);
    EXPECT_EQ(mover.finishInterrupted().recorded.size(), 1U);
    EXPECT_EQ(filedCount(taxes), 1);
    clock->advance(2s);
    EXPECT_EQ(moveErrorOf([&] { mover.undo(filed); }), Kind::alreadyPutBack);
}

TEST(FilingJournalTest, NotesReadBackByteForByteAndLeftoversGo) {
    TempTree tree;
    const FilingJournal journal(tree.path("journal"));
    const FilingJournal::Entry entry{.event = {.id = "A1",
                                               .timestamp = start + 123456789ns,
                                               .sourceName = "line\nbreak 7:\xff.pdf",
                                               .destinationFolderID = "",
                                               .destinationPath = "Documents / T\xc3\xa4xes",
                                               .movedToPath = "/a/12:b\n",
                                               .originalPath = "/c/\xfe",
                                               .action = FilingAction::undone},
                                     .item = "/c/\xfe:9\n"};
    ASSERT_FALSE(journal.note(entry));
    TempTree::writeFile(tree.path("journal/B2.pending"), "5:short\n");
    TempTree::writeFile(tree.path("journal/C3.pending.new-1234"), "1:x");
    EXPECT_EQ(journal.pending(), std::vector<FilingJournal::Entry>{entry});
    EXPECT_EQ(namesIn(tree.path("journal")), std::vector<std::string>{"A1.pending"});
    journal.clear("A1");
    EXPECT_TRUE(journal.pending().empty());
}

}  // namespace
}  // namespace qv

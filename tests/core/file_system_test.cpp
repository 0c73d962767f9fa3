// The file system seam over real folders in a private temporary folder: listing with types,
// looking at items without following links, walking, atomic writes, free names and moves that
// never replace, and the fault-injecting double the move and settings tests use.

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/TempTree.h"
#include "core/WriterProcess.h"
#include "fakes/FaultyFileSystem.h"
#include "platform/FileSystem.h"
#include "support/FileDescriptor.h"
#include "support/Path.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
using TestSupport::exists;
using TestSupport::namesIn;
using TestSupport::readFile;
using TestSupport::TempTree;

TEST(FileSystemListing, EveryItemWithItsOwnTypeAndLinksAsLinks) {
    TempTree tree;
    tree.file("Docs/a.pdf");
    tree.file("Docs/.hidden");
    tree.folder("Docs/Taxes");
    // Followed, the first link would show up as a folder and the second would have no type at all,
    // since nothing stands at "nowhere".
    std::filesystem::create_symlink(tree.path("Docs/Taxes"), tree.path("Docs/to-folder"));
    std::filesystem::create_symlink(tree.path("nowhere"), tree.path("Docs/dangling"));
    // A pipe is neither file, folder nor link, so it has to come out as `other`. No process holds
    // its far end: a listing that opened it for plain reading would hang here.
    ASSERT_EQ(::mkfifo(tree.path("Docs/pipe").c_str(), 0600), 0);
    const FileSystem& files = *FileSystem::local();

    const auto entries = files.list(tree.path("Docs"));
    ASSERT_TRUE(entries.has_value());
    // Pairs are compared without regard to order, because a folder is read in whatever order the
    // file system keeps.
    std::vector<std::pair<std::string, EntryType>> seen;
    for (const DirectoryEntry& entry : *entries) {
        seen.emplace_back(entry.name, entry.type);
        EXPECT_FALSE(entry.modified.has_value()) << entry.name;  // not asked for
    }
    EXPECT_THAT(seen, UnorderedElementsAre(std::pair{std::string("a.pdf"), EntryType::file},
                                           std::pair{std::string(".hidden"), EntryType::file},
                                           std::pair{std::string("Taxes"), EntryType::folder},
                                           std::pair{std::string("to-folder"), EntryType::link},
                                           std::pair{std::string("dangling"), EntryType::link},
                                           std::pair{std::string("pipe"), EntryType::other}));

    const auto visible =
        files.list(tree.path("Docs"), {.withHidden = false, .withFileTimes = true});
    ASSERT_TRUE(visible.has_value());
    // Six items stand in the folder and the hidden one is dropped, which leaves five.
    EXPECT_EQ(visible->size(), 5u);
    for (const DirectoryEntry& entry : *visible) {
        EXPECT_NE(entry.name, ".hidden");
        // Even when times are asked for, a folder comes without one: "Taxes" has none, while the
        // file, both links and the pipe do.
        EXPECT_EQ(entry.modified.has_value(), entry.type != EntryType::folder) << entry.name;
    }
    const auto dated = std::find_if(visible->begin(), visible->end(),
                                    [](const DirectoryEntry& e) { return e.name == "a.pdf"; });
    EXPECT_EQ(dated->modified, files.status(tree.path("Docs/a.pdf"))->modified);

    // "Cannot be listed" and "holds nothing" are different answers: a missing path or a plain file
    // gives nullopt, and the empty folder at the end gives an empty list.
    EXPECT_EQ(files.list(tree.path("missing")), std::nullopt);
    EXPECT_EQ(files.list(tree.path("Docs/a.pdf")), std::nullopt);
    EXPECT_TRUE(files.canList(tree.path("Docs")));
    EXPECT_FALSE(files.canList(tree.path("Docs/a.pdf")));
    EXPECT_TRUE(files.list(tree.folder("Empty"))->empty());
}

TEST(FileSystemStatus, LooksAtTheItemItself) {
    TempTree tree;
    const std::string file = tree.file("a.txt", "12345");
    ::chmod(file.c_str(), 0640);
    std::filesystem::create_symlink(tree.path("gone"), tree.path("dangling"));
    std::filesystem::create_symlink(tree.folder("Folder"), tree.path("to-folder"));
    const FileSystem& files = *FileSystem::local();

    const auto status = files.status(file);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->type, EntryType::file);
    EXPECT_EQ(status->size, 5);
    // chmod is not subject to the umask, so the bits are known exactly. The value leaves out the
    // file type that the system keeps in the same number: a regular file's raw mode here would be
    // 0100640.
    EXPECT_EQ(status->permissions, 0640u);
    EXPECT_EQ(files.status(tree.path("dangling"))->type, EntryType::link);
    // A dangling link still occupies its name, so `exists` says yes for the link and no for the
    // name it points to. Code looking for a free name depends on this.
    EXPECT_TRUE(files.exists(tree.path("dangling")));
    EXPECT_FALSE(files.exists(tree.path("gone")));
    EXPECT_TRUE(files.isFolder(tree.path("Folder")));
    // The target is a folder but the item is a link. Treating it as a folder would lead callers
    // out of the tree they are working on.
    EXPECT_FALSE(files.isFolder(tree.path("to-folder")));
    EXPECT_FALSE(files.isFolder(file));
}

// Who holds a file open for writing, as the kernel tells it; what it cannot tell is unknown,
// and asking never blocks (a named pipe) nor changes the file.
TEST(FileSystemWriters, TellsAFileHeldOpenForWritingFromOneThatIsNot) {
    TempTree tree;
    const std::string closed = tree.file("closed.pdf", "done");
    const std::string read = tree.file("read.pdf", "read");
    const std::string held = tree.file("held.pdf", "half");
    ASSERT_EQ(::mkfifo(tree.path("pipe").c_str(), 0600), 0);
    std::filesystem::create_symlink(held, tree.path("to-held.pdf"));
    // Both descriptors have to stay open while the cases run; the first shows that a reader is not
    // counted as a writer.
    const FileDescriptor reading(::open(read.c_str(), O_RDONLY | O_CLOEXEC));
    // Nothing is written through this descriptor, so the content check after the loop would notice
    // if asking had truncated or changed the file.
    const FileDescriptor writing(::open(held.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_TRUE(reading.valid() && writing.valid());
    using Writers = FileSystem::Writers;
    // Expected answers. A folder, a pipe and a missing path are `unknown` rather than `none`, so
    // that "no writer" is said just of regular files that could be asked about.
    const struct {
        std::string path;
        Writers writers;
    } cases[] = {
        {closed, Writers::none},
        {read, Writers::none},  // open for reading only
        {held, Writers::present},
        {tree.path("to-held.pdf"), Writers::present},  // the link leads to it
        {tree.folder("Folder"), Writers::unknown},
        {tree.path("pipe"), Writers::unknown},
        {tree.path("missing.pdf"), Writers::unknown},
    };
    FaultyFileSystem noLeases;
    // With leases refused, the same paths must all give `unknown`, including the closed file that
    // is otherwise `none`. A failed question must not pass for the answer that nobody is writing.
    noLeases.refuseLeases(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // What is asked about (for a link, the file it leads to).
        const std::string asked = std::filesystem::weakly_canonical(c.path).string();
        // Taken before either file system is asked and compared after both. For the missing path
        // both sides are nullopt, which also shows that asking creates nothing.
        const std::optional<FileStatus> before = FileSystem::local()->status(asked);
        EXPECT_EQ(FileSystem::local()->writersOf(c.path), c.writers);
        // Where leases are refused, nothing can be told.
        EXPECT_EQ(noLeases.writersOf(c.path), Writers::unknown);
        EXPECT_EQ(FileSystem::local()->status(asked), before);  // not even its access time
    }
    EXPECT_EQ(readFile(held), "half");

    // A writer in another process counts as well, until it closes the file.
    {
        // The inner scope sets the order: the writer has to be gone at the closing brace, before
        // the last check expects `none`.
        TestSupport::WriterProcess writer(tree.path("download.pdf"));
        writer.write("%PDF-1.7");
        EXPECT_EQ(FileSystem::local()->writersOf(tree.path("download.pdf")), Writers::present);
    }
    EXPECT_EQ(FileSystem::local()->writersOf(tree.path("download.pdf")), Writers::none);
}

TEST(FileSystemWalk, VisitsDepthFirstAndNeverEntersALinkOrAFolderItSkips) {
    TempTree tree;
    tree.file("root/a/inner/deep.txt");
    tree.file("root/a/x.txt");
    tree.file("root/skip/hidden.txt");
    // Entered, this link would bring deep.txt and x.txt into the result a second time under
    // root/link.
    std::filesystem::create_symlink(tree.path("root/a"), tree.path("root/link"));
    std::vector<std::string> visited;
    // The callback decides for each item. The first flag of its WalkStep says whether the path is
    // collected, the second whether the walk may go inside.
    const auto collected = FileSystem::local()->walk(
        tree.path("root"), [&](const std::string& path, const DirectoryEntry& entry) {
            // Cuts off the root and the slash after it, so root/a/x.txt is noted as "a/x.txt".
            visited.push_back(path.substr(tree.path("root").size() + 1));
            if (entry.name == "skip") return WalkStep{false, false};
            // The link also gets `true` for going inside, and the walk still stays out of it: that
            // rule belongs to `walk`, not to the callback.
            return WalkStep{entry.type == EntryType::file, true};
        });
    EXPECT_THAT(collected, UnorderedElementsAre(tree.path("root/a/inner/deep.txt"),
                                                tree.path("root/a/x.txt")));
    // "skip" is shown to the callback, but hidden.txt below it is not. Siblings may come in either
    // order.
    EXPECT_THAT(visited, UnorderedElementsAre("a", "a/inner", "a/inner/deep.txt", "a/x.txt", "skip",
                                              "link"));
    // A folder comes right before what is inside it.
    const auto folder = std::find(visited.begin(), visited.end(), "a/inner");
    ASSERT_NE(folder, visited.end());
    // "a/inner" holds a single item, so the entry right after it is known whatever order the
    // siblings come in.
    EXPECT_EQ(*(folder + 1), "a/inner/deep.txt");
    EXPECT_TRUE(FileSystem::local()
                    ->walk(tree.path("missing"),
                           [](auto&&, auto&&) {
                               return WalkStep{true, true};
                           })
                    .empty());
}

TEST(FileSystemAtomicWrite, ReplacesWholeOrNotAtAllAndCanSetTheOldFileAside) {
    TempTree tree;
    FaultyFileSystem files;
    const std::string path = tree.path("config/app/settings.json");
    // The result is an error code, which is true when something failed; EXPECT_FALSE therefore
    // means the write succeeded.
    EXPECT_FALSE(files.writeAtomically(path, "first"));  // folders made on the way
    EXPECT_EQ(readFile(path), "first");
    // Exactly 0600: other users get no access to the written file.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // The pieces are written one after another as one content, and an empty piece in the middle
    // must not end it early.
    const std::string_view parts[] = {"sec", "", "ond"};
    EXPECT_FALSE(files.writeAtomically(path, parts));
    EXPECT_EQ(readFile(path), "second");

    // Counted from this call, not from the start of the test: two writes have already gone
    // through. It strikes once, so the same call succeeds further down.
    files.failWrite(1);
    EXPECT_EQ(files.writeAtomically(path, "third", path + ".old"),
              std::make_error_code(std::errc::no_space_on_device));
    EXPECT_EQ(readFile(path), "second");
    // After the failure neither a temporary file nor the ".old" copy may remain, so the old file
    // is set aside only if the new content gets written.
    EXPECT_THAT(namesIn(tree.path("config/app")), ElementsAre("settings.json"));

    EXPECT_FALSE(files.writeAtomically(path, "third", path + ".old"));
    EXPECT_EQ(readFile(path), "third");
    EXPECT_EQ(readFile(path + ".old"), "second");
    EXPECT_FALSE(files.writeAtomically(tree.path("fresh"), "new", tree.path("fresh.old")));
    EXPECT_FALSE(exists(tree.path("fresh.old")));  // nothing stood there to set aside
}

TEST(FileSystemMoves, AFreeNameKeepsTheExtensionApartOnlyWhenAsked) {
    TempTree tree;
    const std::string folder = tree.folder("F");
    tree.file("F/Invoice.pdf");
    // With "Invoice 2.pdf" taken as well, the search has to go on past its first candidate to 3.
    tree.file("F/Invoice 2.pdf");
    tree.file("F/archive.tar.gz");
    tree.folder("F/Photos");
    std::filesystem::create_symlink(tree.path("nowhere"), tree.path("F/Linked"));
    const FileSystem& files = *FileSystem::local();
    struct Case {
        std::string name;
        // When true, the number goes before the last extension, so "archive.tar.gz" becomes
        // "archive.tar 2.gz"; when false, it goes after the whole name.
        bool keepExtension;
        std::string expected;
    };
    for (const Case& c : std::vector<Case>{{"Invoice.pdf", true, "Invoice 3.pdf"},
                                           {"Invoice.pdf", false, "Invoice.pdf 2"},
                                           {"archive.tar.gz", true, "archive.tar 2.gz"},
                                           {"Photos", false, "Photos 2"},
                                           {"Linked", false, "Linked 2"},  // a dangling link counts
                                           {"Fresh.pdf", true, "Fresh.pdf"}}) {
        EXPECT_EQ(files.freeName(folder, c.name, c.keepExtension), c.expected) << c.name;
    }
}

TEST(FileSystemMoves, AMoveToAFreeNameChoosesAgainWhenTheNameIsTakenMeanwhile) {
    TempTree tree;
    FaultyFileSystem files;
    // Moving by copying is what gives the hook below a write to follow; a plain rename writes no
    // content.
    files.actAcrossFileSystems(true);
    const std::string from = tree.file("a/Invoice.pdf", "mine");
    const std::string folder = tree.folder("b");
    // While the item is copied, another program takes the name it is going to.
    files.afterWrite(1, [&] { TempTree::writeFile(folder + "/Invoice.pdf", "theirs"); });
    // "Invoice.pdf" is free when the move starts and taken once the copy is written. The final
    // step must refuse it, and the move goes on to "Invoice 2.pdf".
    const FileSystem::MoveResult moved = files.moveToFreeName(from, folder, "Invoice.pdf", true);
    EXPECT_FALSE(moved.error);
    EXPECT_EQ(moved.target, folder + "/Invoice 2.pdf");
    EXPECT_EQ(readFile(folder + "/Invoice.pdf"), "theirs");
    EXPECT_EQ(readFile(moved.target), "mine");
    EXPECT_FALSE(exists(from));
    // Two names and no more: the copy made on the way has left nothing behind. A space sorts
    // before a full stop, hence the order.
    EXPECT_THAT(namesIn(folder), ElementsAre("Invoice 2.pdf", "Invoice.pdf"));

    // The file was moved away above, so `from` now serves as a source that does not exist.
    const FileSystem::MoveResult missing = files.moveToFreeName(from, folder, "x.pdf", true);
    EXPECT_EQ(missing.error, std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_TRUE(missing.target.empty());
}

TEST(FileSystemMoves, AMoveNeverReplacesAnItemAtTheTarget) {
    TempTree tree;
    const FileSystem& files = *FileSystem::local();
    const std::string from = tree.file("a/Invoice.pdf", "mine");
    const std::string to = tree.file("b/Invoice.pdf", "theirs");
    EXPECT_EQ(files.moveNoReplace(from, to), std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(readFile(from), "mine");
    EXPECT_EQ(readFile(to), "theirs");
    const std::string folder = tree.folder("c/Photos");
    // Left empty on purpose: a plain POSIX rename replaces an empty folder without an error, so
    // this case fails if the refusal is lost.
    tree.folder("d/Photos");
    EXPECT_EQ(files.moveNoReplace(folder, tree.path("d/Photos")),
              std::make_error_code(std::errc::file_exists));
    EXPECT_TRUE(exists(folder));
}

TEST(FileSystemMoves, TheReservingFallbackNeverReplacesEither) {
    TempTree tree;
    const FileSystem& files = *FileSystem::local();
    const std::string from = tree.file("a/Invoice.pdf", "mine");
    const std::string taken = tree.file("b/Invoice.pdf", "theirs");
    // Called directly, because an ordinary move need not come this way on a file system that can
    // refuse by itself.
    EXPECT_EQ(files.renameReserving(from, taken), std::make_error_code(std::errc::file_exists));
    EXPECT_EQ(readFile(taken), "theirs");
    EXPECT_FALSE(files.renameReserving(from, tree.path("b/Free.pdf")));
    EXPECT_EQ(readFile(tree.path("b/Free.pdf")), "mine");
    EXPECT_FALSE(exists(from));

    tree.file("c/Photos/one.jpg", "one");
    const std::string takenFolder = tree.folder("d/Photos");
    EXPECT_EQ(files.renameReserving(tree.path("c/Photos"), takenFolder),
              std::make_error_code(std::errc::file_exists));
    // Still empty, so the refused move has neither replaced the folder nor put one.jpg into it.
    EXPECT_TRUE(std::filesystem::is_empty(takenFolder));
    EXPECT_FALSE(files.renameReserving(tree.path("c/Photos"), tree.path("d/Photos 2")));
    EXPECT_EQ(readFile(tree.path("d/Photos 2/one.jpg")), "one");
    EXPECT_EQ(files.renameReserving(tree.path("c/missing"), tree.path("d/x")),
              std::make_error_code(std::errc::no_such_file_or_directory));
    // A missing source must not leave anything at the target, not even something put there to hold
    // the name.
    EXPECT_FALSE(exists(tree.path("d/x")));
}

}  // namespace
}  // namespace qv

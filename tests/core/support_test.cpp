/*
 * Checks the support helpers on their own: counted phrases, path and text handling, identifiers,
 * XDG folder lookup, descriptor ownership and reading ahead on threads. Many tests are tables of
 * input and expected result, with a trace or streamed value naming the row that failed. Some XDG
 * tests set environment variables through ScopedEnvironment, and each setting must come before the
 * lookups it is meant to affect. The descriptor and read-ahead tests work with real pipes and
 * threads.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ScopedEnvironment.h"
#include "TempTree.h"
#include "support/Counted.h"
#include "support/FileDescriptor.h"
#include "support/Path.h"
#include "support/ReadAhead.h"
#include "support/Text.h"
#include "support/Uuid.h"
#include "support/XdgFolders.h"

namespace qv {
namespace {

using TestSupport::ScopedEnvironment;

// Only a count of exactly 1 takes the singular: 21 and -1 are plural, so neither the last digit
// nor the absolute value decides. 1000000 is printed without separators.
TEST(Counted, OneIsSingularEveryOtherCountPlural) {
    struct Case {
        std::int64_t count;
        const char* phrase;
        const char* form;
    };
    for (const Case& c : {Case{1, "1 document", "was"}, Case{0, "0 documents", "were"},
                          Case{2, "2 documents", "were"}, Case{11, "11 documents", "were"},
                          Case{21, "21 documents", "were"}, Case{-1, "-1 documents", "were"},
                          Case{1000000, "1000000 documents", "were"}}) {
        EXPECT_EQ(Counted::phrase(c.count, "document", "documents"), c.phrase) << c.count;
        EXPECT_EQ(Counted::form(c.count, "was", "were"), c.form) << c.count;
    }
}

struct PathCase {
    const char* path;
    const char* last;
    const char* parent;
    const char* extension;
    const char* withoutExtension;
};

// Only the last dot of the last component can start an extension, and it needs text on both sides:
// archive.tar.gz gives gz, while .profile and name. have none and stay whole. A trailing slash is
// ignored, the root is its own name and parent, and a bare name has an empty parent.
TEST(Path, ComponentsParentsAndExtensions) {
    const PathCase cases[] = {
        {"/a/b/c.pdf", "c.pdf", "/a/b", "pdf", "/a/b/c"},
        {"/a", "a", "/", "", "/a"},
        {"/", "/", "/", "", "/"},
        {"/a/b/", "b", "/a", "", "/a/b"},
        {"/x/archive.tar.gz", "archive.tar.gz", "/x", "gz", "/x/archive.tar"},
        {"/x/.profile", ".profile", "/x", "", "/x/.profile"},
        {"/x/name.", "name.", "/x", "", "/x/name."},
        {"/x/.hidden.txt", ".hidden.txt", "/x", "txt", "/x/.hidden"},
        {"/x.y/file", "file", "/x.y", "", "/x.y/file"},
        {"Invoice 3.pdf", "Invoice 3.pdf", "", "pdf", "Invoice 3"},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Path::lastComponent(c.path), c.last);
        EXPECT_EQ(Path::parent(c.path), c.parent);
        EXPECT_EQ(Path::extension(c.path), c.extension);
        EXPECT_EQ(Path::removingExtension(c.path), c.withoutExtension);
    }
}

// The last argument says whether an extension stays at the end. Without it the whole name is the
// stem, so Photos.v1 becomes Photos.v1 2. A leading dot starts no extension, so .env gets its
// number at the end.
TEST(Path, NumberedNames) {
    EXPECT_EQ(Path::numbered("Invoice.pdf", 2, true), "Invoice 2.pdf");
    EXPECT_EQ(Path::numbered("archive.tar.gz", 3, true), "archive.tar 3.gz");
    EXPECT_EQ(Path::numbered(".env", 2, true), ".env 2");
    EXPECT_EQ(Path::numbered("Photos.v1", 2, false), "Photos.v1 2");
}

// The limit is 255 bytes, not characters, and the stem gives way first: " 2.pdf" takes 6 bytes and
// leaves 249, " 10.pdf" takes 7 and leaves 248. With two-byte characters 249 bytes hold 124 whole
// ones, so that result is 254 bytes long.
TEST(Path, NamesAreCutToFitAtACharacterBoundary) {
    const std::string e = "\xC3\xA9";  // é, two bytes
    const auto repeated = [](const std::string& piece, std::size_t times) {
        std::string out;
        for (std::size_t i = 0; i < times; ++i) out += piece;
        return out;
    };
    struct Case {
        std::string name;
        long long counter;  // 0: `fitted`
        bool keepExtension;
        std::string expected;
    };
    const Case cases[] = {
        // The longest name a folder takes, and its numbered forms.
        {std::string(251, 'a') + ".pdf", 2, true, std::string(249, 'a') + " 2.pdf"},
        {std::string(251, 'a') + ".pdf", 10, true, std::string(248, 'a') + " 10.pdf"},
        {std::string(255, 'a'), 2, false, std::string(253, 'a') + " 2"},
        // 124 whole characters fit where 124.5 would.
        {repeated(e, 125) + ".pdf", 2, true, repeated(e, 124) + " 2.pdf"},
        {std::string(100, 'a') + ".pdf", 2, true, std::string(100, 'a') + " 2.pdf"},
        // An extension that leaves no room for the stem is cut with it.
        {"a." + std::string(253, 'x'), 2, true, std::string("a.") + std::string(251, 'x') + " 2"},
        {std::string(300, 'a') + ".pdf", 0, true, std::string(251, 'a') + ".pdf"},
        {repeated(e, 200), 0, false, repeated(e, 127)},
        {"Invoice.pdf", 0, true, "Invoice.pdf"},
    };
    for (const Case& c : cases) {
        const std::string made = c.counter == 0 ? Path::fitted(c.name, c.keepExtension)
                                                : Path::numbered(c.name, c.counter, c.keepExtension);
        EXPECT_EQ(made, c.expected) << c.name.size() << " bytes, " << c.counter;
        EXPECT_LE(made.size(), Path::maxNameBytes);
    }
}

// A .. removes the component before it and stops at the root, so /../a//b gives /a/b.
TEST(Path, StandardizedAndInside) {
    EXPECT_EQ(Path::standardized("/a/./b/../c/"), "/a/c");
    EXPECT_EQ(Path::standardized("/../a//b"), "/a/b");
    EXPECT_EQ(Path::standardized("/"), "/");
    EXPECT_EQ(Path::appending("/a/", "b"), "/a/b");
    EXPECT_EQ(Path::appending("/", "b"), "/b");
    EXPECT_EQ(Path::withoutTrailingSlashes("/a/b//"), "/a/b");
    // One slash has to stay, since cutting both would turn the root into an empty path.
    EXPECT_EQ(Path::withoutTrailingSlashes("//"), "/");
    EXPECT_EQ(Path::withoutTrailingSlashes("a"), "a");
    EXPECT_TRUE(Path::isInside("/A/B/C", "/A/B"));
    // A folder counts as inside itself, so a caller that needs a true descendant must also compare
    // for equality.
    EXPECT_TRUE(Path::isInside("/A/B", "/A/B"));
    // The match has to end at a component boundary: /A/Bc starts with the text /A/B but lies
    // beside it.
    EXPECT_FALSE(Path::isInside("/A/Bc", "/A/B"));
    EXPECT_TRUE(Path::isInside("/x", "/"));
}

TEST(Text, NormalisationAndGraphemes) {
    const std::string composed = "Caf\xC3\xA9";     // é as one scalar
    const std::string decomposed = "Cafe\xCC\x81";  // e + combining acute
    // The bytes differ, so the equality below comes from normalisation.
    EXPECT_NE(composed, decomposed);
    EXPECT_TRUE(Text::canonicallyEqual(composed, decomposed));
    // Raw file names that are not UTF-8 stay apart, though both decode to U+FFFD.
    EXPECT_FALSE(Text::canonicallyEqual("/x/\xFF", "/x/\xFE"));
    EXPECT_TRUE(Text::canonicallyEqual("/x/\xFF", "/x/\xFF"));
    EXPECT_EQ(Text::canonical(decomposed), composed);
    // Input that is not valid UTF-8 passes through unchanged; replacing the bad byte would make
    // two different file names equal.
    EXPECT_EQ(Text::canonical("/x/\xFF"), "/x/\xFF");
    EXPECT_EQ(Text::nfc(decomposed), composed);
    // Six bytes and five scalars, but four characters as a reader sees them.
    EXPECT_EQ(Text::graphemeCount(decomposed), 4u);
    EXPECT_EQ(Text::graphemeCount("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB"),
              1u);  // ZWJ sequence
    EXPECT_EQ(Text::graphemePrefix(decomposed, 4), decomposed);
    // The cut falls before the e, which takes its accent with it; a cut between scalars could
    // leave a bare Cafe.
    EXPECT_EQ(Text::graphemePrefix(decomposed, 3), "Caf");
    EXPECT_EQ(Text::graphemePrefix("ab", 10), "ab");
    EXPECT_EQ(Text::graphemeCount(""), 0u);
    // ASCII is counted without ICU; CR LF is still one character, alone or among other text.
    EXPECT_EQ(Text::graphemeCount("a\r\nb\r"), 4u);
    EXPECT_EQ(Text::graphemeCount("\xC3\xA9\r\nb\r"), 4u);
    // Only CR followed by LF forms a pair; in reverse order they are two characters.
    EXPECT_EQ(Text::graphemeCount("\n\r"), 2u);
}

TEST(Text, CaseAndDiacriticInsensitiveComparison) {
    EXPECT_TRUE(Text::equalIgnoringCaseAndDiacritics("CAFE", "Caf\xC3\xA9"));
    // The literal is split because a hex escape takes in all the hex digits after it, so \x9F
    // followed directly by e would be read as one larger value.
    EXPECT_TRUE(
        Text::equalIgnoringCaseAndDiacritics("stra\xC3\x9F"
                                             "e",
                                             "STRASSE"));
    EXPECT_FALSE(Text::equalIgnoringCaseAndDiacritics("cafe", "cafes"));
    EXPECT_TRUE(Text::containsIgnoringCaseAndDiacritics("Mein Caf\xC3\xA9 2024", "cafe"));
    EXPECT_TRUE(Text::containsIgnoringCaseAndDiacritics("anything", ""));
    // The ASCII shortcut of the fold key agrees with full case folding.
    for (const char* ascii : {"MiXeD_case-Name.APP", "tab\there", ""}) {
        EXPECT_EQ(Text::foldedKey(ascii), Text::caseFolded(ascii)) << ascii;
    }
    // Accents go as well as case. The literal is split again because C is a hex digit.
    EXPECT_EQ(Text::foldedKey("\xC3\x89"
                              "COLE"),
              "ecole");
    EXPECT_EQ(Text::lowercased("\xC4\xB0stanbul"),
              "i\xCC\x87stanbul");  // root mapping, not Turkish
    EXPECT_EQ(Text::lowercased("Tax-2023_FINAL.PDF"), "tax-2023_final.pdf");
    // The last sigma of the word takes its final form, which a mapping that sees one character at
    // a time could not choose.
    EXPECT_EQ(Text::lowercased("\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3"),
              "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82");  // final sigma
    EXPECT_TRUE(Text::isAscii("plain text 42"));
    EXPECT_FALSE(Text::isAscii("caf\xC3\xA9"));
}

// Digits compare by value, so 9 sorts before 10, and Banana does not come before apple as it would
// in byte order. Only the sign of the result is checked.
TEST(Text, LocalizedOrderIsNumeric) {
    EXPECT_LT(Text::compareLocalized("Tax 9b", "Tax 10"), 0);
    EXPECT_GT(Text::compareLocalized("Tax 10", "Tax 9"), 0);
    EXPECT_LT(Text::compareLocalized("apple", "Banana"), 0);
    EXPECT_EQ(Text::compareLocalized("same", "same"), 0);
}

// An empty part still takes its place, which leaves two separators in a row between a and b.
TEST(Text, JoinedKeepsEveryPart) {
    EXPECT_EQ(Text::joined(std::vector<std::string>{}, " . "), "");
    EXPECT_EQ(Text::joined(std::vector<std::string>{"a"}, " . "), "a");
    EXPECT_EQ(Text::joined(std::vector<std::string>{"a", "", "b"}, " . "), "a .  . b");
}

TEST(Text, Utf8Validity) {
    EXPECT_TRUE(Text::isValidUtf8("plain \xC3\xA9"));
    EXPECT_FALSE(Text::isValidUtf8("\xFF\xFE"));
    // C3 is the first half of a two-byte character, so on its own it is cut short.
    EXPECT_FALSE(Text::isValidUtf8("\xC3"));
}

TEST(Uuid, UpperCaseAndUnique) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string id = makeUuid();
        // Stops the test on failure, because the fixed positions below could be out of range in a
        // shorter string.
        ASSERT_EQ(id.size(), 36u);
        EXPECT_EQ(id[8], '-');
        EXPECT_EQ(id[14], '4');  // random version
        for (const char c : id) EXPECT_FALSE(c >= 'a' && c <= 'z') << id;
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

TEST(XdgFolders, AbsoluteValuesHoldAndOthersFallBackUnderHome) {
    ScopedEnvironment environment;
    environment.set("HOME", "/home/someone");
    environment.set("XDG_DATA_HOME", "/data/home");
    environment.set("XDG_CONFIG_HOME", "/config/home/");
    environment.set("XDG_CACHE_HOME", "/cache/home");
    EXPECT_EQ(XdgFolders::dataHome(), "/data/home");
    // The trailing slash comes back too: an absolute value is handed over unchanged.
    EXPECT_EQ(XdgFolders::configHome(), "/config/home/");
    EXPECT_EQ(XdgFolders::cacheHome(), "/cache/home");
    // Unset, empty and relative values all give way to the defaults under HOME. The cast gives the
    // list one element type, since nullptr and string literals would not deduce to the same one.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        SCOPED_TRACE(ignored ? ignored : "(unset)");
        environment.set("XDG_DATA_HOME", ignored);
        environment.set("XDG_CONFIG_HOME", ignored);
        environment.set("XDG_CACHE_HOME", ignored);
        EXPECT_EQ(XdgFolders::dataHome(), "/home/someone/.local/share");
        EXPECT_EQ(XdgFolders::configHome(), "/home/someone/.config");
        EXPECT_EQ(XdgFolders::cacheHome(), "/home/someone/.cache");
    }
}

TEST(XdgFolders, UserFoldersAsTheDesktopNamesThem) {
    using XdgFolders::UserFolder;
    struct Case {
        const char* text;
        UserFolder which;
        const char* named;  // empty: the text names none
    };
    // In the escape row a backslash is dropped before a quote, a dollar or another backslash and
    // kept before e. Spaces around the equals sign are accepted, a note after an unquoted value is
    // cut off, and a trailing slash is removed from the folder.
    const Case cases[] = {
        {"XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n", UserFolder::downloads,
         "/home/u/Téléchargements"},
        {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
         "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents/\"\n",
         UserFolder::documents, "/home/u/Mes documents"},
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", UserFolder::desktop, "/home/u/Bureau"},
        {"XDG_PICTURES_DIR=\"/srv/photos\"", UserFolder::pictures, "/srv/photos"},
        // A folder switched off is set to the home folder itself.
        {"XDG_DESKTOP_DIR=\"$HOME\"", UserFolder::desktop, "/home/u"},
        // Backslashes keep quotes, dollars and backslashes literal, as in the shell.
        {"XDG_DOWNLOAD_DIR=\"$HOME/a \\\"b\\\" \\$c\\\\d\\e\"", UserFolder::downloads,
         "/home/u/a \"b\" $c\\d\\e"},
        {"  XDG_DOWNLOAD_DIR = \"$HOME/Spaced\"", UserFolder::downloads, "/home/u/Spaced"},
        {"XDG_DOWNLOAD_DIR=$HOME/Unquoted # note", UserFolder::downloads, "/home/u/Unquoted"},
        // The last line for a name wins.
        {"XDG_DOWNLOAD_DIR=\"$HOME/Old\"\nXDG_DOWNLOAD_DIR=\"$HOME/New\"\n", UserFolder::downloads,
         "/home/u/New"},
        // Names nothing: a relative path, another variable, a comment, a longer name.
        {"XDG_DOWNLOAD_DIR=\"Downloads\"", UserFolder::downloads, ""},
        {"XDG_DOWNLOAD_DIR=\"$HOMEWORK/x\"", UserFolder::downloads, ""},
        {"#XDG_DOWNLOAD_DIR=\"$HOME/x\"", UserFolder::downloads, ""},
        {"XDG_DOWNLOAD_DIRS=\"$HOME/x\"", UserFolder::downloads, ""},
        {"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", UserFolder::downloads, ""},
        {"", UserFolder::downloads, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XdgFolders::userFolderNamedIn(c.text, c.which, "/home/u"), c.named);
    }
}

TEST(XdgFolders, UserFoldersFallBackBelowHome) {
    TestSupport::TempTree home;
    ScopedEnvironment environment;
    environment.set("HOME", home.root());
    // With this unset, the file is looked for in .config under HOME, here the temporary tree.
    environment.set("XDG_CONFIG_HOME", nullptr);
    using XdgFolders::UserFolder;
    EXPECT_EQ(XdgFolders::userFolder(UserFolder::downloads), home.path("Downloads"));
    home.file(".config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n");
    // The same call now gives another answer, so the first result must not be cached.
    EXPECT_EQ(XdgFolders::userFolder(UserFolder::downloads), home.path("Téléchargements"));
    // The file names only the download folder; the others fall back one by one.
    EXPECT_EQ(XdgFolders::userFolder(UserFolder::documents), home.path("Documents"));
    EXPECT_EQ(XdgFolders::userFolder(UserFolder::desktop), home.path("Desktop"));
    EXPECT_EQ(XdgFolders::userFolder(UserFolder::pictures), home.path("Pictures"));
    // The file is looked for in $XDG_CONFIG_HOME.
    environment.set("XDG_CONFIG_HOME", home.folder("elsewhere"));
    EXPECT_EQ(XdgFolders::userFolder(UserFolder::downloads), home.path("Downloads"));
    // A pipe in the file's place is not waited on.
    ASSERT_EQ(::mkfifo(home.path("elsewhere/user-dirs.dirs").c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer comes, so a plain open would hang
    // the test here. The pipe counts as no file and the default applies.
    EXPECT_EQ(XdgFolders::userFolder(UserFolder::downloads), home.path("Downloads"));
}

TEST(XdgFolders, DataDirsKeepAbsoluteEntriesInOrder) {
    ScopedEnvironment environment;
    // Splits into five entries, two of them empty and one relative; the two absolute ones remain
    // in order, with the trailing slash kept.
    environment.set("XDG_DATA_DIRS", "/opt/share::relative:/usr/share/:");
    EXPECT_EQ(XdgFolders::dataDirs(), (std::vector<std::string>{"/opt/share", "/usr/share/"}));
    environment.set("XDG_DATA_DIRS", "relative");
    // A value that is set but holds no absolute entry gives an empty list; the defaults are for an
    // unset or empty variable.
    EXPECT_TRUE(XdgFolders::dataDirs().empty());
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        environment.set("XDG_DATA_DIRS", unset);
        EXPECT_EQ(XdgFolders::dataDirs(),
                  (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
    }
}

// True when the descriptor is open in this process.
bool isOpen(int fd) {
    // F_GETFD only reads flags and fails on a number that is not open. Numbers are reused, so the
    // answer is meaningful only while nothing else opens a descriptor.
    return ::fcntl(fd, F_GETFD) != -1;
}

TEST(FileDescriptor, ClosesOnceWhenItsLastOwnerGoes) {
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    FileDescriptor readEnd(ends[0]);
    {
        // Ownership passes from first to second. At the end of the block second closes the
        // descriptor and first has nothing left to close, so the number is closed once.
        FileDescriptor first(ends[1]);
        FileDescriptor second(std::move(first));
        EXPECT_FALSE(first.valid());  // NOLINT(bugprone-use-after-move): moved from on purpose
        EXPECT_EQ(second.get(), ends[1]);
        EXPECT_TRUE(isOpen(ends[1]));
    }
    EXPECT_FALSE(isOpen(ends[1]));
    // Closes at once, without waiting for the destructor.
    readEnd.reset();
    EXPECT_FALSE(readEnd.valid());
    EXPECT_FALSE(isOpen(ends[0]));
}

// Results come back in the order asked, each the one its item gives, whether a thread read it
// ahead or the caller read it itself; dropped items are given up, and leaving items untaken is
// fine.
TEST(ReadAhead, HandsOverEachResultInOrderWhoeverReadIt) {
    // With 0 threads the caller has to read each item itself; with 1 or 3 the reads run alongside
    // the calls to take.
    for (const unsigned threads : {0u, 1u, 3u}) {
        SCOPED_TRACE(threads);
        // Atomic because the reading function can run on several threads at once.
        std::atomic<int> reads{0};
        ReadAhead<int, std::string> ahead(
            [&](const int& item) {
                ++reads;
                // Every seventh item is slow, so that with several threads a later item can finish
                // before an earlier one.
                if (item % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
                return std::to_string(item * 2);
            },
            threads, 4);
        std::vector<std::size_t> tickets;
        for (int item = 0; item < 40; ++item) tickets.push_back(ahead.add(item));
        for (int item = 0; item < 40; ++item) {
            // Items 4, 9, 14 and so on up to 39 are given up through their tickets instead of
            // being taken.
            if (item % 5 == 4) {
                ahead.drop(tickets[static_cast<std::size_t>(item)]);
                continue;
            }
            // The result depends on the item's number, so one handed to the wrong ticket shows up
            // as a wrong value.
            EXPECT_EQ(ahead.take(tickets[static_cast<std::size_t>(item)]),
                      std::to_string(item * 2));
            if (item == 20) {  // more items while some are being read
                for (int more = 40; more < 50; ++more) tickets.push_back(ahead.add(more));
            }
        }
        for (std::size_t item = 40; item < 45; ++item) {
            EXPECT_EQ(ahead.take(tickets[item]), std::to_string(item * 2));
        }
        // Items 45 to 49 are left untaken; reading never runs far ahead of the caller.
        EXPECT_LE(reads.load(), 45 + 4 + 1);
    }
}

}  // namespace
}  // namespace qv

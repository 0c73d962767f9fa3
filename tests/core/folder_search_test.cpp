/*
 * Checks which folders a search may offer, how their paths are shown, and how matches are chosen
 * and ordered. Path rules take the home folder and a platform layout as arguments, so most cases
 * are plain strings that need not exist on disk; the build-folder test uses a real temporary tree,
 * because there the folder's surroundings decide. FolderSearch::results merges known folders with
 * those found on disk, while WhereItGoes::search ranks known folders by where the query matches.
 * The two treat accents differently, which the Café cases in each part pin down.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/FolderRows.h"
#include "core/TempTree.h"
#include "places/FolderNameRanking.h"
#include "places/FolderSearch.h"
#include "places/PlatformLayout.h"
#include "places/TextKeys.h"
#include "support/Text.h"

namespace qv {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::folderRow;
using TestSupport::namesOf;

const PlatformLayout mac = PlatformLayout::forMac();
// The argument is the user name. It decides whose mounted drives count: /media/u/Backup/Photos is
// offered, /media/someone/Disk/Photos is not.
const PlatformLayout linuxLayout = PlatformLayout::forLinux("u");

// One path and whether it may be offered, under the home folder and layout its test passes in.
struct OfferCase {
    const char* path;
    bool offered;
};

// A container is refused while folders inside it are offered: /Volumes/Backup no,
// /Volumes/Backup/Photos yes, and likewise for a cloud provider's folder. "Pods" is refused as a
// whole name in exactly that case, so "pods" and "Pods Archive" pass, whereas the ending ".APP" is
// recognised in capitals too.
TEST(FolderSearchOffering, MacLayoutPathsOfferedAndRefused) {
    const OfferCase cases[] = {
        {"/System/Library/Fonts", false},
        {"/usr/local", false},
        {"/Volumes/Backup", false},
        {"/Volumes", false},
        {"/", false},
        {"", false},
        {"/Users/u/Library", false},
        {"/Users/u/Library/Application Support/X", false},
        {"/Users/u/Library/CloudStorage/Dropbox", false},
        {"/Users/u/Library/Mobile Documents/com~apple~CloudDocs", false},
        {"/Users/u/Library/Mobile Documents/iCloud~com~example~Notes/Documents", false},
        {"/Users/u/Library/Mobile Documents/iCloud~com~example~Notes/Data/X", false},
        {"/Users/u/Code/.git/hooks", false},
        {"/Users/u/Code/app/node_modules/x", false},
        {"/Users/u/Music/Music.musiclibrary", false},
        {"/Users/u/Builds/App.app.dSYM", false},
        {"/Users/u/Downloads/Thing.APP", false},
        {"/Volumes/Backup/Photos", true},
        {"/Users/u/Library/CloudStorage/Dropbox/Clients", true},
        {"/Users/u/Library/Mobile Documents/com~apple~CloudDocs/Taxes", true},
        {"/Users/u/Library/Mobile Documents/iCloud~com~example~Notes/Documents/Work", true},
        {"/Users/u/Documents/Invoices", true},
        {"/Users/u/Pods Archive", true},
        {"/Users/u/pods", true},
        {"/Users/u/Pods", false},
        {"/Users/u/Code/app/build", false},  // canLook false below
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.path);
        // With `false` the disk may not be looked at, so a folder named "build" is refused:
        // whether it belongs to a code project cannot be found out.
        EXPECT_EQ(FolderSearch::isOffered(c.path, "/Users/u", false, mac), c.offered);
    }
}

// A drive lies one level below the user's name here, so /media/u/Backup is the drive itself and is
// refused, while Photos inside it is offered. Hidden folders such as .config are refused with what
// they hold.
TEST(FolderSearchOffering, LinuxLayoutPathsOfferedAndRefused) {
    const OfferCase cases[] = {
        {"/media/u/Backup/Photos", true},
        {"/run/media/u/Stick/Scans", true},
        {"/media/u/Backup", false},
        {"/run/media/u/Stick", false},
        {"/media/u", false},
        {"/media", false},
        {"/run/media", false},
        {"/run/user/1000/gvfs", false},
        {"/media/someone/Disk/Photos", false},
        {"/proc/1", false},
        {"/usr/share", false},
        {"/home/u/CloudStorage", false},
        {"/home/u/CloudStorage/Dropbox", false},
        {"/home/u/CloudStorage/Dropbox/Clients", true},
        {"/home/u/.config/app", false},
        {"/home/u/Library/Taxes", true},  // no private library folder on this layout
        {"/home/u/Documents/Invoices", true},
        {"/mnt/data/Projects", true},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderSearch::isOffered(c.path, "/home/u", false, linuxLayout), c.offered);
    }
}

// /var is a system folder, yet a home inside it is searched. The exception covers that home alone:
// /var/home/other stays refused, and the usual rules for hidden and cloud folders still hold
// inside.
TEST(FolderSearchOffering, HomeBelowASystemFolderIsStillHome) {
    const OfferCase cases[] = {
        {"/var/home/u/Documents/Taxes", true}, {"/var/home/u", true},
        {"/var/home/u/.cache/x", false},       {"/var/home/u/CloudStorage/Box", false},
        {"/var/home/other/Documents", false},  {"/var/lib/x", false},
    };
    for (const OfferCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderSearch::isOffered(c.path, "/var/home/u", false, linuxLayout), c.offered);
    }
    // An empty home opens no exception.
    EXPECT_FALSE(FolderSearch::isOffered("/usr/share", "", false, linuxLayout));
}

TEST(FolderSearchOffering, BuildFolderNeedsLookingAndNoProjectMarker) {
    TestSupport::TempTree tree;
    // The temporary tree stands in for a drive, so its system-folder location does not matter.
    PlatformLayout layout = mac;
    // "Drive" now stands where "Backup" stands in /Volumes/Backup, so the folders below it are
    // judged as folders on a drive.
    layout.volumeRoots = {tree.root()};
    const std::string plain = tree.folder("Drive/plain/build");
    // The capital letter matters: "Build" must be treated like "build", refused unless the disk
    // may be looked at. Folder names such as "Pods" are compared more strictly.
    const std::string lowerBuild = tree.folder("Drive/Work/Build");
    tree.file("Drive/make/Makefile");
    const std::string withMakefile = tree.folder("Drive/make/build");
    // A marker need not be a file with a fixed name; here it is a folder recognised by its ending.
    tree.folder("Drive/xcode/App.xcodeproj");
    const std::string withProject = tree.folder("Drive/xcode/build");
    tree.folder("Drive/pkg/node");
    tree.file("Drive/pkg/package.json");
    const std::string withPackage = tree.folder("Drive/pkg/build");

    const std::string home = "/Users/u";
    // The same folder gives both answers. Without looking, it is refused for its name; with
    // looking, it is offered because nothing beside it marks a code project.
    EXPECT_FALSE(FolderSearch::isOffered(plain, home, false, layout));
    EXPECT_TRUE(FolderSearch::isOffered(plain, home, true, layout));
    EXPECT_TRUE(FolderSearch::isOffered(lowerBuild, home, true, layout));
    EXPECT_FALSE(FolderSearch::isOffered(lowerBuild, home, false, layout));
    EXPECT_FALSE(FolderSearch::isOffered(withMakefile, home, true, layout));
    EXPECT_FALSE(FolderSearch::isOffered(withProject, home, true, layout));
    EXPECT_FALSE(FolderSearch::isOffered(withPackage, home, true, layout));
    // Asked about the folder that holds the marker, not about the build folder next to it. A
    // folder that does not exist is simply not a project.
    EXPECT_TRUE(FolderSearch::isCodeProject(tree.path("Drive/make")));
    EXPECT_FALSE(FolderSearch::isCodeProject(tree.path("Drive/plain")));
    EXPECT_FALSE(FolderSearch::isCodeProject(tree.path("Drive/missing")));
}

TEST(FolderSearchWords, SplitsAtAnyWhiteSpace) {
    EXPECT_THAT(FolderSearch::words("  tax   2023 "), ElementsAre("tax", "2023"));
    EXPECT_THAT(FolderSearch::words("   "), IsEmpty());
    // The no-break space and the ideographic space separate words as well. Words keep their case
    // ("C"), so ignoring case is left to the matching.
    EXPECT_THAT(FolderSearch::words("a\nb\u00A0C\u3000d"), ElementsAre("a", "b", "C", "d"));
}

TEST(FolderSearchWords, NameMatchesIgnoresCaseAndDiacritics) {
    // No words match nothing rather than everything, so a blank query cannot bring up all folders.
    EXPECT_FALSE(FolderSearch::nameMatches("Anything", {}));
    EXPECT_TRUE(FolderSearch::nameMatches("Café Paris", {"cafe", "PARIS"}));
    // The name spells é as e plus a combining accent, the query as one character; both must come
    // down to the same text.
    EXPECT_TRUE(FolderSearch::nameMatches("Cafe\u0301", {"café"}));
    // One matching word is not enough: "london" is missing, so the name fails.
    EXPECT_FALSE(FolderSearch::nameMatches("Café Paris", {"cafe", "london"}));
}

// A path and the text shown for it, with " / " between the parts.
struct DisplayCase {
    const char* path;
    const char* shown;
};

// For a cloud folder the first non-empty piece between dashes names the provider:
// "GoogleDrive-Personal" gives "Google Drive" and "-Dropbox-" gives "Dropbox". "---" has no such
// piece and is shown as it is. An app's iCloud folder takes the last part of its identifier with a
// capital, also beyond ASCII (élan, Élan), and drops "Documents". Home itself is shown as empty
// text.
TEST(FolderSearchDisplayPath, MacLayout) {
    const DisplayCase cases[] = {
        {"/Users/u/Library/CloudStorage/GoogleDrive-Personal/My Drive/Taxes",
         "Google Drive / My Drive / Taxes"},
        {"/Users/u/Library/CloudStorage/pCloud-Main/Work", "pCloud / Work"},
        {"/Users/u/Library/CloudStorage/-Dropbox-/A", "Dropbox / A"},
        {"/Users/u/Library/CloudStorage/---/A", "--- / A"},
        {"/Users/u/Library/Mobile Documents/com~apple~CloudDocs/Taxes", "iCloud Drive / Taxes"},
        {"/Users/u/Library/Mobile Documents/iCloud~com~example~notes/Documents/Work",
         "iCloud Drive / Notes / Work"},
        {"/Users/u/Library/Mobile Documents/iCloud~com~example~élan/Documents/Work",
         "iCloud Drive / Élan / Work"},
        {"/Users/u/Documents/Clients", "Documents / Clients"},
        {"/Volumes/Backup/Photos", "Backup / Photos"},
        {"/opt/data", "opt / data"},
        {"/Users/u", ""},
        {"/Users/u/", ""},
        {"/Users/u/Library/CloudStorage", "Library / CloudStorage"},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderSearch::displayPath(c.path, "/Users/u", mac), c.shown);
    }
}

// The provider is recognised in any case, so "onedrive-Work" shows as "OneDrive". The CloudStorage
// folder itself has no provider and is shown like any folder in home.
TEST(FolderSearchDisplayPath, LinuxLayout) {
    const DisplayCase cases[] = {
        {"/home/u/CloudStorage/onedrive-Work/Taxes", "OneDrive / Taxes"},
        {"/home/u/CloudStorage/Box", "Box"},
        {"/home/u/CloudStorage", "CloudStorage"},
        {"/media/u/Backup/Photos", "Backup / Photos"},
        {"/run/media/u/Stick/Scans", "Stick / Scans"},
        {"/home/u/Documents", "Documents"},
        {"/srv/share", "srv / share"},
    };
    for (const DisplayCase& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FolderSearch::displayPath(c.path, "/home/u", linuxLayout), c.shown);
    }
}

TEST(FolderSearchCloudName, KnownProvidersAndOthers) {
    EXPECT_EQ(FolderSearch::cloudName("GoogleDrive"), "Google Drive");
    EXPECT_EQ(FolderSearch::cloudName("DROPBOX"), "Dropbox");
    EXPECT_EQ(FolderSearch::cloudName("OneDrive"), "OneDrive");
    EXPECT_EQ(FolderSearch::cloudName("box"), "Box");
    // A name that is not among the known ones comes back unchanged; giving it a capital would
    // spoil it.
    EXPECT_EQ(FolderSearch::cloudName("pCloud"), "pCloud");
}

TEST(FolderSearchRow, ProvisionalRowOfAFoundFolder) {
    // The trailing slash is deliberate: the id keeps the path exactly as given, while the name and
    // the shown path are worked out without the slash.
    const IndexedFolder row = FolderSearch::folder("/Users/u/Documents/Clients/", "/Users/u", mac);
    EXPECT_EQ(row.name, "Clients");
    EXPECT_EQ(row.depth, 1);
    // Empty because a folder just found belongs to no indexed root. The count, date and embedding
    // below are likewise unset.
    EXPECT_EQ(row.rootID, "");
    EXPECT_EQ(row.id, "/Users/u/Documents/Clients/");
    EXPECT_EQ(row.displayPath, "Documents / Clients");
    EXPECT_EQ(row.filedCount, 0);
    EXPECT_FALSE(row.lastFiledAt.has_value());
    EXPECT_FALSE(row.embedding.has_value());
}

// Makes `count` folders whose names begin with the prefix, such as "Invoices 0" at /k/Invoices 0,
// so a search for the prefix hits each by name.
std::vector<IndexedFolder> numbered(const std::string& prefix, int count) {
    std::vector<IndexedFolder> folders;
    for (int i = 0; i < count; ++i) {
        const std::string name = prefix + " " + std::to_string(i);
        folders.push_back(folderRow("/k/" + name, name, "Docs / " + name));
    }
    return folders;
}

TEST(FolderSearchResults, NameHitsFirstWithAtMostTwoOthers) {
    struct Case {
        int hits;
        std::size_t expectedHits;
        std::size_t expectedOthers;
    };
    // With a limit of 7, ten name hits fill the list. Six leave room for one other. Three are
    // joined by two others and stop at five, short of the limit. With no name hit the cap on
    // others does not apply, and seven are shown.
    const Case cases[] = {{10, 7, 0}, {6, 6, 1}, {3, 3, 2}, {0, 0, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hits);
        std::vector<IndexedFolder> known = numbered("Invoices", c.hits);
        // Others: matched through the display path only.
        for (int i = 0; i < 9; ++i) {
            // "Paper 0" does not contain the query; its shown path "Invoices / Paper 0" does.
            const std::string name = "Paper " + std::to_string(i);
            known.push_back(folderRow("/o/" + name, name, "Invoices / " + name));
        }
        const auto result = FolderSearch::results(" invoices ", known, {}, 7);
        ASSERT_EQ(result.size(), c.expectedHits + c.expectedOthers);
        for (std::size_t i = 0; i < result.size(); ++i) {
            // Checks the order and the numbers at once: positions below `expectedHits` must be
            // name hits, and those from there on must not be.
            EXPECT_EQ(result[i].name.starts_with("Invoices"), i < c.expectedHits) << result[i].name;
        }
    }
}

TEST(FolderSearchResults, KnownFolderWinsOverFoundCopy) {
    IndexedFolder known = folderRow("/Users/u/Taxes", "Taxes", "Taxes", 4);
    IndexedFolder found = folderRow("/Users/u/Taxes", "Taxes", "found copy");
    IndexedFolder other = folderRow("/Volumes/D/Taxes old", "Taxes old", "D / Taxes old");
    // Both lists hold /Users/u/Taxes, and one row remains. It must be the known one, since the
    // found copy lacks the filing count of 4.
    const auto result = FolderSearch::results("tax", {known}, {found, other}, 7);
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].displayPath, "Taxes");
    EXPECT_EQ(result[1].name, "Taxes old");
    EXPECT_THAT(FolderSearch::results("tax", {known}, {}, 0), IsEmpty());
}

TEST(FolderSearchResults, FoundFoldersMeetKnownOnesByCanonicalIdentity) {
    // Two raw names that are not UTF-8 are two folders; two spellings of one name are one.
    const IndexedFolder latin1 = folderRow("/u/Tax\xE9", "Tax\xE9", "Tax\xE9", 4);
    // The two names differ in one byte that is not valid UTF-8. If such bytes were replaced by a
    // common substitute before comparing, two different folders would become one and the second
    // would vanish from the results.
    const IndexedFolder other = folderRow("/u/Tax\xE8", "Tax\xE8", "found Tax\xE8");
    EXPECT_EQ(FolderSearch::results("tax", {latin1}, {other}, 7).size(), 2u);
    const IndexedFolder composed = folderRow("/u/Tax caf\u00e9", "Tax caf\u00e9", "known", 4);
    // Different bytes from the name above, but the same text once normalised, so this found folder
    // counts as the known one and is dropped.
    const IndexedFolder decomposed = folderRow("/u/Tax cafe\u0301", "Tax cafe\u0301", "found");
    const auto result = FolderSearch::results("tax", {composed}, {decomposed}, 7);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].displayPath, "known");
}

// --- the folder-name ranking ----------------------------------------------------------------

TEST(FolderNameRanking, RanksByWhereTheQueryMatches) {
    // For "Tax" the order is: name starts with it ("Tax Returns"), a later word starts with it
    // ("2023 Tax"), it lies inside a word ("Syntax"), and last a match in the shown path alone
    // ("Returns"). "Receipts" matches nowhere and is left out.
    const std::vector<IndexedFolder> folders = {
        folderRow("/r/Receipts", "Receipts", "Finance / Receipts"),
        folderRow("/r/Tax/Returns", "Returns", "Tax / Returns"),
        folderRow("/r/Syntax", "Syntax", "Syntax"),
        folderRow("/r/2023 Tax", "2023 Tax", "2023 Tax"),
        folderRow("/r/Tax Returns", "Tax Returns", "Tax Returns"),
    };
    EXPECT_THAT(namesOf(WhereItGoes::search("  Tax  ", folders, 10)),
                ElementsAre("Tax Returns", "2023 Tax", "Syntax", "Returns"));
    // A query of blanks finds nothing, although an empty text is contained in every name.
    EXPECT_THAT(WhereItGoes::search("   ", folders, 10), IsEmpty());
    EXPECT_THAT(WhereItGoes::search("tax", folders, 0), IsEmpty());
    EXPECT_EQ(WhereItGoes::search("tax", folders, 2).size(), 2u);
}

TEST(FolderNameRanking, RunsAreSeparatedByAnythingButLettersAndNumbers) {
    // The expected winner has the longer name, 15 characters against 7. Among equals the shorter
    // name goes first, so this order can come only from the better rank.
    const std::vector<IndexedFolder> folders = {
        folderRow("/r/a", "2023-tax_return", "x"),
        folderRow("/r/b", "xreturn", "x"),
    };
    // 'return' starts a run of the first name only; the second holds it inside a run.
    EXPECT_THAT(namesOf(WhereItGoes::search("return", folders, 10)),
                ElementsAre("2023-tax_return", "xreturn"));
}

TEST(FolderNameRanking, EveryWordTestsNeedTwoWords) {
    // "Tax 2023 Q1" begins with the whole query. The other two contain both words but not the
    // phrase, and 8 characters go before 10.
    const std::vector<IndexedFolder> folders = {
        folderRow("/r/Taxes 2023", "Taxes 2023", "Taxes 2023"),
        folderRow("/r/2023 Tax", "2023 Tax", "2023 Tax"),
        folderRow("/r/Tax 2023 Q1", "Tax 2023 Q1", "Tax 2023 Q1"),
    };
    // Rank 0 first; the two every-word matches tie on rank and order by name length.
    EXPECT_THAT(namesOf(WhereItGoes::search("tax 2023", folders, 10)),
                ElementsAre("Tax 2023 Q1", "2023 Tax", "Taxes 2023"));
}

TEST(FolderNameRanking, CafeCases) {
    const IndexedFolder cafe = folderRow("/r/Café", "Café", "Food / Café");
    const IndexedFolder cafeParis = folderRow("/r/Café Paris", "Café Paris", "Café Paris");
    const IndexedFolder decomposed = folderRow("/r/Cafe\u0301 Nord", "Cafe\u0301 Nord", "x");
    // A single word is matched with its accents, unlike in `nameMatches`, so "cafe" does not find
    // "Café". The test for each word separately ignores accents but needs two words, which is why
    // "cafe paris" succeeds below.
    EXPECT_THAT(WhereItGoes::search("cafe", {cafe}, 10), IsEmpty());
    EXPECT_THAT(namesOf(WhereItGoes::search("cafe paris", {cafe, cafeParis}, 10)),
                ElementsAre("Café Paris"));
    // Canonically equivalent spellings match exactly.
    EXPECT_THAT(namesOf(WhereItGoes::search("café", {decomposed}, 10)),
                ElementsAre("Cafe\u0301 Nord"));
}

TEST(FolderNameRanking, EmptyNameUsesDisplayPathButSortsAsLengthZero) {
    // Matches through its shown path at the same rank as "Tax". Its name then counts as 0
    // characters against 3, so it goes first despite the long shown path and coming second in the
    // input.
    const IndexedFolder unnamed = folderRow("/r/x/y", "", "Tax Archive Long");
    const IndexedFolder named = folderRow("/r/Tax", "Tax", "Tax");
    EXPECT_THAT(namesOf(WhereItGoes::search("tax", {named, unnamed}, 10)), ElementsAre("", "Tax"));
}

TEST(FolderNameRanking, TieBreaksInOrder) {
    struct Case {
        const char* what;
        IndexedFolder first;
        IndexedFolder second;
    };
    // Each pair is equal in the keys tested before its own, and several would come out reversed by
    // a later key: "Tax Zeta Long" wins on 3 filings against 1 despite its length, and "Tax B" on
    // its shallower path despite the alphabet. "Tax 9b" goes before "Tax 10" because digits
    // compare as numbers; by bytes, 1 would come before 9. By bytes "Tax B" would also precede
    // "tax a".
    const Case cases[] = {
        {"filed count", folderRow("/a/Tax Zeta Long", "Tax Zeta Long", "x", 3),
         folderRow("/a/Tax", "Tax", "x", 1)},
        {"name length", folderRow("/a/b/c/Tax A", "Tax A", "x"),
         folderRow("/a/Tax AB", "Tax AB", "x")},
        {"path depth", folderRow("/a/Tax B", "Tax B", "x"), folderRow("/a/b/Tax A", "Tax A", "x")},
        {"localized name", folderRow("/a/Tax 9b", "Tax 9b", "x"),
         folderRow("/b/Tax 10", "Tax 10", "x")},
        {"case-insensitive name", folderRow("/a/tax a", "tax a", "x"),
         folderRow("/b/Tax B", "Tax B", "x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Tried in both input orders, because equal folders keep the order they came in and a
        // missing key could otherwise go unnoticed.
        EXPECT_THAT(namesOf(WhereItGoes::search("tax", {c.second, c.first}, 10)),
                    ElementsAre(c.first.name, c.second.name));
        EXPECT_THAT(namesOf(WhereItGoes::search("tax", {c.first, c.second}, 10)),
                    ElementsAre(c.first.name, c.second.name));
    }
}

TEST(FolderNameRanking, EqualFoldersKeepTheirInputOrder) {
    std::vector<IndexedFolder> folders;
    for (int i = 0; i < 40; ++i)
        folders.push_back(folderRow("/x/Tax", "Tax", "d" + std::to_string(i)));
    // The folders differ only in the shown path, which is no sort key: sorted by it, d10 would
    // come before d2. The sort has to be stable, since std::sort promises nothing about the order
    // of equal items.
    const auto result = WhereItGoes::search("tax", folders, 40);
    ASSERT_EQ(result.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(result[static_cast<std::size_t>(i)].displayPath, "d" + std::to_string(i));
}

TEST(FolderSearchTextKeys, FastKeysEqualTheUnicodeOnes) {
    // Plain ASCII, the empty text, both spellings of é, and letters with unusual case rules: in
    // full Unicode lowercasing İ becomes i plus a combining dot, so the text changes length.
    for (const char* value : {"Tax Returns 2023", "MiXeD_case-Name.APP", "", "Café", "Cafe\u0301",
                              "ÉCOLE", "Straße", "İstanbul", "tab\there"}) {
        SCOPED_TRACE(value);
        // The expected key is computed by the general route, lowercase first and then NFC, so a
        // shortcut in `lowerNFC` must give the same bytes. Keys that differed would make equal
        // names look different.
        EXPECT_EQ(TextKeys::lowerNFC(value), Text::nfc(Text::lowercased(value)));
    }
}

}  // namespace
}  // namespace qv

/*
 * Holds the plain value types of the model to their contracts: the texts of enum cases, the
 * matching of put-backs to filings, bundle and folder names, the place a path belongs to, and
 * equality with its hash. The tests are independent of each other; the two on folder values start
 * from the same sample and change one field at a time. Two themes recur: texts that Unicode treats
 * as equivalent count as equal, and paths are compared by whole components rather than by leading
 * characters.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "model/Bundles.h"
#include "model/CloudRoot.h"
#include "model/FileFeatures.h"
#include "model/FileKind.h"
#include "model/FilingEvent.h"
#include "model/FolderRules.h"
#include "model/IndexedFolder.h"

namespace qv {
namespace {

TEST(RawValues, OnlyExactRawValuesMakeACase) {
    // Going to the text and back has to return the same case, which also means that no two cases
    // share a raw text.
    for (const CloudProviderKind kind : allCloudProviderKinds) {
        EXPECT_EQ(fromRawValue<CloudProviderKind>(rawValue(kind)), kind);
    }
    EXPECT_EQ(rawValue(CloudProviderKind::googleDrive), "googleDrive");
    EXPECT_EQ(displayName(CloudProviderKind::iCloud), "iCloud Drive");
    EXPECT_EQ(displayName(CloudProviderKind::other), "Cloud Folder");
    EXPECT_EQ(symbol(CloudProviderKind::oneDrive), "cloud.fill");
    EXPECT_EQ(fromRawValue<FileKind>("spreadsheet"), FileKind::spreadsheet);
    EXPECT_EQ(symbol(FileKind::presentation), "rectangle.on.rectangle");
    EXPECT_EQ(fromRawValue<FilingAction>("undone"), FilingAction::undone);

    // Parsing takes the exact text only. "Dropbox" is the display name, not the raw value, and
    // neither case nor surrounding spaces are forgiven, so input has to be cleaned up before this
    // call.
    for (const char* text : {"Dropbox", "", " dropbox", "googledrive"}) {
        EXPECT_FALSE(fromRawValue<CloudProviderKind>(text)) << text;
    }
    for (const char* text : {"PDF", "", "Image"})
        EXPECT_FALSE(fromRawValue<FileKind>(text)) << text;
    for (const char* text : {"Filed", "", "UNDONE"})
        EXPECT_FALSE(fromRawValue<FilingAction>(text)) << text;
}

TEST(RawValues, EveryCaseHasItsTextsInDeclarationOrder) {
    struct KindRow {
        CloudProviderKind kind;
        const char* raw;
        const char* displayName;
        const char* symbol;
    };
    // Symbols are not unique: local and other both use "folder", so a symbol cannot be turned back
    // into a kind.
    const KindRow kinds[] = {
        {CloudProviderKind::googleDrive, "googleDrive", "Google Drive", "cloud"},
        {CloudProviderKind::dropbox, "dropbox", "Dropbox", "shippingbox"},
        {CloudProviderKind::oneDrive, "oneDrive", "OneDrive", "cloud.fill"},
        {CloudProviderKind::iCloud, "iCloud", "iCloud Drive", "icloud"},
        {CloudProviderKind::box, "box", "Box", "archivebox"},
        {CloudProviderKind::local, "local", "Local Folder", "folder"},
        {CloudProviderKind::other, "other", "Cloud Folder", "folder"},
    };
    // Must stop the test on failure, because the loop indexes the list by the rows of this table
    // and would read past the end of a shorter one. It also makes a new kind fail here until it
    // gets a row.
    ASSERT_EQ(allCloudProviderKinds.size(), std::size(kinds));
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i].raw);
        EXPECT_EQ(allCloudProviderKinds[i], kinds[i].kind);
        EXPECT_EQ(rawValue(kinds[i].kind), kinds[i].raw);
        EXPECT_EQ(displayName(kinds[i].kind), kinds[i].displayName);
        EXPECT_EQ(symbol(kinds[i].kind), kinds[i].symbol);
    }

    struct FileKindRow {
        FileKind kind;
        const char* raw;
        const char* symbol;
    };
    const FileKindRow fileKinds[] = {
        {FileKind::pdf, "pdf", "doc.richtext"},
        {FileKind::image, "image", "photo"},
        {FileKind::document, "document", "doc.text"},
        {FileKind::spreadsheet, "spreadsheet", "tablecells"},
        {FileKind::presentation, "presentation", "rectangle.on.rectangle"},
        {FileKind::text, "text", "doc.plaintext"},
        {FileKind::archive, "archive", "archivebox"},
        {FileKind::other, "other", "doc"},
    };
    // Unlike the providers, file kinds are not compared with a list of all cases, so a new kind
    // without a row here goes unnoticed.
    for (const FileKindRow& row : fileKinds) {
        SCOPED_TRACE(row.raw);
        EXPECT_EQ(rawValue(row.kind), row.raw);
        EXPECT_EQ(fromRawValue<FileKind>(row.raw), row.kind);
        EXPECT_EQ(symbol(row.kind), row.symbol);
    }
    EXPECT_EQ(rawValue(FilingAction::filed), "filed");
    EXPECT_EQ(rawValue(FilingAction::undone), "undone");
}

TEST(FilingEvents, APutBackCountsForTheFilingWhoseItemItMovedAway) {
    const TimePoint at = TimePoint{} + std::chrono::hours(1000);
    // The filing moved the item from "/dl/a.pdf" to "/d/Tax/a.pdf": the first of the two full
    // paths is where it went, the second where it came from.
    const FilingEvent filing{"F", at, "a.pdf", "/d/Tax", "Tax", "/d/Tax/a.pdf", "/dl/a.pdf",
                             FilingAction::filed};
    // The put-back has the same two paths swapped, because it starts where the filing ended. It
    // has its own ID and a later time.
    FilingEvent back{"U", at + std::chrono::seconds(5), "a.pdf", "/d/Tax", "Tax", "/dl/a.pdf",
                     "/d/Tax/a.pdf", FilingAction::undone};
    EXPECT_TRUE(isPutBackOf(back, filing));

    struct Case {
        const char* what;
        std::function<void(FilingEvent&)> change;
    };
    // Each change is made to a fresh copy of the matching event, so a wrong answer points to that
    // one field. The last case stays in the same folder and differs only in the file name: the
    // whole path has to match, not just the folder.
    const Case cases[] = {
        {"a filing, not a put-back", [](FilingEvent& e) { e.action = FilingAction::filed; }},
        {"the filing itself", [](FilingEvent& e) { e.id = "F"; }},
        {"from another place", [](FilingEvent& e) { e.originalPath = "/d/Tax/a 2.pdf"; }},
    };
    for (const Case& c : cases) {
        FilingEvent other = back;
        c.change(other);
        EXPECT_FALSE(isPutBackOf(other, filing)) << c.what;
    }
}

TEST(Bundles, InsideBundleLooksOnlyAtFoldersOnThePath) {
    // The bundle is a folder above the file, and its extension counts regardless of case.
    EXPECT_TRUE(Bundles::isInsideBundle("/Volumes/Disk.DMG/file.txt"));
    EXPECT_TRUE(Bundles::isInsideBundle("relative/Widget.wdgt/x"));
    // The last component is left out: Tool.app is a bundle itself but does not lie inside one.
    EXPECT_FALSE(Bundles::isInsideBundle("/home/ann/Tool.app"));
    EXPECT_FALSE(Bundles::isInsideBundle("/home/ann/app/file.txt"));  // no dot: no extension
    // The extension has to match as a whole; "application" merely begins with "app".
    EXPECT_FALSE(Bundles::isInsideBundle("/home/ann/my.application/file.txt"));
    // Paths without a folder to look at give a plain no.
    EXPECT_FALSE(Bundles::isInsideBundle("/"));
    EXPECT_FALSE(Bundles::isInsideBundle(""));
}

TEST(Bundles, IsBundleLooksAtTheOwnExtension) {
    // The set holds its extensions in lower case, so "APP" only matches if the name's extension is
    // folded first.
    EXPECT_TRUE(Bundles::isBundle("/home/ann/Downloads/Tool.APP"));
    EXPECT_TRUE(Bundles::isBundle("/home/ann/Downloads/Installer.dmg"));
    // The counterpart of isInsideBundle: here a bundle higher up the path does not count.
    EXPECT_FALSE(Bundles::isBundle("/home/ann/Tool.app/readme.txt"));
    EXPECT_FALSE(Bundles::isBundle("/home/ann/Downloads/dmg"));
}

TEST(Bundles, BundleExtensionsAreTheFourteenPackageKinds) {
    const auto& extensions = Bundles::extensions();
    // With fourteen distinct lookups below, the size fixes the set exactly: any further extension
    // would make this fail.
    EXPECT_EQ(extensions.size(), 14U);
    for (const char* ext :
         {"app", "framework", "bundle", "plugin", "appex", "xpc", "kext", "qlgenerator",
          "mdimporter", "prefpane", "wdgt", "pkg", "mpkg", "dmg"}) {
        EXPECT_TRUE(extensions.contains(ext)) << ext;
    }
}

TEST(CloudRoot, EqualityCoversEveryFieldByCanonicalFormAndHashAgrees) {
    // The accented letter is one code point here and a plain e with a combining accent below, so
    // the bytes of the name and the path differ.
    const CloudRoot composed =
        CloudRoot::make(CloudProviderKind::other, "Caf\xC3\xA9", "/Caf\xC3\xA9");
    const CloudRoot decomposed =
        CloudRoot::make(CloudProviderKind::other, "Cafe\xCC\x81", "/Cafe\xCC\x81");
    EXPECT_EQ(composed, decomposed);
    // Equal values have to hash alike, or a hashed container could hold both spellings as two
    // places.
    EXPECT_EQ(std::hash<CloudRoot>{}(composed), std::hash<CloudRoot>{}(decomposed));

    // Each copy differs in one field only, so an equality that forgot a field would fail for that
    // copy. ID and path are changed separately because make sets both from the same argument.
    CloudRoot otherKind = composed;
    otherKind.kind = CloudProviderKind::box;
    CloudRoot otherId = composed;
    otherId.id = "/elsewhere";
    // Only equivalent spellings are equal; a name without its accent remains a different name.
    CloudRoot otherName = composed;
    otherName.displayName = "Cafe";
    CloudRoot otherPath = composed;
    otherPath.path = "/Cafe";
    for (const CloudRoot* other : {&otherKind, &otherId, &otherName, &otherPath})
        EXPECT_NE(composed, *other);

    // Raw file names that are not UTF-8 are different places, though both decode alike.
    EXPECT_NE(CloudRoot::make(CloudProviderKind::other, "x", "/x\xFF"),
              CloudRoot::make(CloudProviderKind::other, "x", "/x\xFE"));
}

TEST(CloudRoot, CodedFormKeepsStoredValuesAndRejectsUnknownKinds) {
    const CloudRoot root =
        CloudRoot::make(CloudProviderKind::dropbox, "Dropbox", "/Users/a/Dropbox");
    EXPECT_EQ(root.id, "/Users/a/Dropbox");
    EXPECT_EQ(root.path, "/Users/a/Dropbox");

    const nlohmann::json coded = root;
    // The kind is stored as its raw text, so changing a raw value would make data already written
    // unreadable.
    EXPECT_EQ(coded.at("kind"), "dropbox");
    EXPECT_EQ(coded.get<CloudRoot>(), root);

    // ID and path differ here, which make would not produce. Decoding therefore has to take the
    // stored ID rather than derive it from the path again.
    const auto different =
        nlohmann::json::parse(R"({"id":"custom","kind":"box","displayName":"Box","path":"/b"})")
            .get<CloudRoot>();
    EXPECT_EQ(different.id, "custom");
    EXPECT_EQ(different.path, "/b");

    // "Box" is the display name; the raw value is "box". An unknown kind throws instead of falling
    // back to `other`.
    EXPECT_THROW(nlohmann::json::parse(R"({"id":"x","kind":"Box","displayName":"B","path":"/b"})")
                     .get<CloudRoot>(),
                 nlohmann::json::exception);
    // A missing kind throws too. The base exception type is used, so it does not matter which JSON
    // error is raised.
    EXPECT_THROW(
        nlohmann::json::parse(R"({"id":"x","displayName":"B","path":"/b"})").get<CloudRoot>(),
        nlohmann::json::exception);
}

TEST(CloudRoot, CloudContainingTakesTheFirstNonLocalPlace) {
    // The two places are nested, so a path below "/A/B" lies in both and the order of the list
    // decides.
    const CloudRoot a = CloudRoot::make(CloudProviderKind::googleDrive, "A", "/A");
    const CloudRoot ab = CloudRoot::make(CloudProviderKind::dropbox, "AB", "/A/B");
    const CloudRoot local = CloudRoot::make(CloudProviderKind::local, "L", "/L");

    // A place contains itself as well as what lies below it.
    EXPECT_EQ(CloudRoot::cloud("/A/B", {ab}), ab);
    EXPECT_EQ(CloudRoot::cloud("/A/B/C", {ab}), ab);
    // "/A/Bc" starts with the characters of "/A/B" but is a sibling, so the match has to end at a
    // separator.
    EXPECT_FALSE(CloudRoot::cloud("/A/Bc", {ab}));
    EXPECT_FALSE(CloudRoot::cloud("/L/x", {local}));
    // The first place in the list wins, not the deepest one. A caller who wants the inner place
    // has to put it first.
    EXPECT_EQ(CloudRoot::cloud("/A/B/C", {a, ab}), a);
    EXPECT_FALSE(CloudRoot::cloud("/A", {}));

    // A place holding the path behind a local one is still found.
    EXPECT_EQ(CloudRoot::cloud(
                  "/A/B/C", {local, CloudRoot::make(CloudProviderKind::local, "AB", "/A/B"), ab}),
              ab);
    // Canonically equivalent spellings of a path meet.
    const CloudRoot cafe = CloudRoot::make(CloudProviderKind::box, "Box", "/Caf\xC3\xA9");
    // The place is stored with the composed accent and the path uses the combining one, so
    // comparing bytes would miss it.
    EXPECT_EQ(CloudRoot::cloud("/Cafe\xCC\x81/Receipts", {cafe}), cafe);
}

TEST(FileFeatures, RankingTextJoinsPresentParts) {
    FileFeatures features;
    features.filename = "scan.pdf";
    features.entities = {"Anna Berg", "Kiel"};
    features.textSnippet = "Invoice 42";
    // The parts are joined by " . " and the entities among themselves by a space. Parts without a
    // value leave no separator behind.
    EXPECT_EQ(features.rankingText(), "scan.pdf . Anna Berg Kiel . Invoice 42");

    FileFeatures bare;
    bare.filename = "x.txt";
    EXPECT_EQ(bare.rankingText(), "x.txt");

    // Present but empty is not the same as absent: the empty domain still takes its place, which
    // leaves two spaces between the dots.
    bare.sourceDomain = "";
    bare.textSnippet = "body";
    EXPECT_EQ(bare.rankingText(), "x.txt .  . body");
}

// Builds a new value on each call, so comparing two results compares contents. The count and the
// last filing time keep their defaults, which leaves them free for the tests to change.
IndexedFolder sampleFolder() {
    IndexedFolder folder;
    folder.id = folder.path = "/home/u/Documents/Tax";
    folder.rootID = "/home/u/Documents";
    folder.name = "Tax";
    folder.displayPath = "Documents / Tax";
    folder.depth = 1;
    folder.profile = "Tax";
    folder.embedding = std::vector<float>{0.5F, -1.0F};
    folder.keywords = {"tax", "return"};
    return folder;
}

TEST(IndexedFolder, EqualityCoversEveryFieldAndHashAgrees) {
    const IndexedFolder base = sampleFolder();
    EXPECT_EQ(base, sampleFolder());
    EXPECT_EQ(std::hash<IndexedFolder>{}(base), std::hash<IndexedFolder>{}(sampleFolder()));

    IndexedFolder counted = base;
    counted.filedCount = 1;
    IndexedFolder reordered = base;
    // The same keywords in another order make a different folder, since the lists are compared
    // element by element.
    reordered.keywords = {"return", "tax"};
    IndexedFolder nudged = base;
    (*nudged.embedding)[1] = -0.999F;
    IndexedFolder absent = base;
    absent.embedding.reset();
    IndexedFolder empty = base;
    // An embedding with no numbers is not the same as no embedding, so these two must differ from
    // each other.
    empty.embedding = std::vector<float>{};
    IndexedFolder dated = base;
    // A time at the epoch is still a time and differs from having none.
    dated.lastFiledAt = TimePoint{};
    for (const IndexedFolder* other : {&counted, &reordered, &nudged, &absent, &dated}) {
        EXPECT_NE(base, *other);
    }
    EXPECT_NE(absent, empty);

    // Positive and negative zero are equal floats, so they must hash alike.
    IndexedFolder positiveZero = base;
    (*positiveZero.embedding)[0] = 0.0F;
    // The two zeros have different bits, so hashing the raw bytes would break the rule that equal
    // values hash alike.
    IndexedFolder negativeZero = base;
    (*negativeZero.embedding)[0] = -0.0F;
    EXPECT_EQ(positiveZero, negativeZero);
    EXPECT_EQ(std::hash<IndexedFolder>{}(positiveZero), std::hash<IndexedFolder>{}(negativeZero));

    // NaN is not equal to itself, so a folder with one in its vector is unequal even to itself and
    // could not be found again in a hashed set.
    IndexedFolder withNaN = base;
    (*withNaN.embedding)[0] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_NE(withNaN, withNaN);

    IndexedFolder decomposed = base;
    decomposed.name = "Cafe\xCC\x81";
    IndexedFolder composed = base;
    composed.name = "Caf\xC3\xA9";
    EXPECT_EQ(decomposed, composed);
    EXPECT_EQ(std::hash<IndexedFolder>{}(decomposed), std::hash<IndexedFolder>{}(composed));
    // Finding the other spelling needs both the equal hash, to reach the right bucket, and the
    // equality, to accept the entry.
    std::unordered_set<IndexedFolder> set{decomposed};
    EXPECT_TRUE(set.contains(composed));
}

TEST(IndexedFolder, ShownNameFallsBackToDisplayPath) {
    IndexedFolder folder = sampleFolder();
    EXPECT_EQ(folder.shownName(), "Tax");
    // An empty name would leave nothing to show, so the display path takes its place.
    folder.name.clear();
    EXPECT_EQ(folder.shownName(), "Documents / Tax");
}

TEST(FolderRules, WhichFolderNamesTheIndexEnters) {
    // The excluded names have to match as a whole: "Library Books", "node" and "git" merely
    // resemble them and are entered. A dot inside a name does no harm unless a bundle extension
    // follows it.
    for (const char* name : {"Taxes", "2024", "Library Books", "node", "git", "x.y"})
        EXPECT_TRUE(FolderRules::entersFolder(name)) << name;
    // Left out are names with a leading dot, bundles, the listed system and tool folders
    // regardless of case, and the empty name.
    for (const char* name :
         {".git", ".hidden", "node_modules", "NODE_MODULES", "__pycache__", "Library", "library",
          ".cache", "$RECYCLE.BIN", "Tool.app", "Installer.PKG", ""})
        EXPECT_FALSE(FolderRules::entersFolder(name)) << name;
}

TEST(FolderRules, WhichPathsBelowAPlaceTheIndexHolds) {
    const std::string place = "/home/x/Documents";
    struct Case {
        const char* path;
        int maxDepth;
        bool held;
        int depth;
    };
    // Depth is counted in components below the place, so "Taxes/2024/Q1" is 3. It is 0 for the
    // place itself, which is not held, and -1 outside it. The limit is inclusive: with 6, six
    // levels are held and seven are not. One refused name on the way is enough, as in
    // "Code/.git/objects/ab", where the last name alone would pass.
    const std::vector<Case> cases{
        {"/home/x/Documents/Taxes", 6, true, 1},
        {"/home/x/Documents/Taxes/2024/Q1", 6, true, 3},
        {"/home/x/Documents/a/b/c/d/e/f", 6, true, 6},
        {"/home/x/Documents/a/b/c/d/e/f/g", 6, false, 7},
        {"/home/x/Documents/a/b", 1, false, 2},
        {"/home/x/Documents/Code/node_modules/pkg", 6, false, 3},
        {"/home/x/Documents/Code/.git/objects/ab", 6, false, 4},
        {"/home/x/Documents/.hidden", 6, false, 1},
        {"/home/x/Documents/Tool.app/Contents", 6, false, 2},
        {"/home/x/Documents", 6, false, 0},
        {"/home/x/Documents2/Taxes", 6, false, -1},
        {"/home/x/Doc", 6, false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FolderRules::holdsFolder(c.path, place, c.maxDepth), c.held) << c.path;
        // The depth is worked out without regard to names or the limit, so paths that are not held
        // still have one.
        EXPECT_EQ(FolderRules::depthBelow(c.path, place), c.depth) << c.path;
    }
    // A trailing slash on the place changes nothing.
    EXPECT_TRUE(FolderRules::holdsFolder("/home/x/Documents/Taxes", "/home/x/Documents/", 6));
    // The root already ends in its separator, so it needs the same care: "media" and "stick" make
    // 2.
    EXPECT_EQ(FolderRules::depthBelow("/media/stick", "/"), 2);
}

}  // namespace
}  // namespace qv

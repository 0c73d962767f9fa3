/*
 * Checks how zip archives are listed, how entry names are split into path components, and how
 * entries are extracted. The archives are written into a scratch folder by shared helpers and then
 * read back from disk. Listing gives names with their kinds, or no value when the archive cannot
 * be read. Extraction answers with an outcome and draws on a budget of bytes, entries and depth
 * that the caller passes in, so one budget can cover several archives. The extraction tests share
 * a fixture whose destination lies beside an outside folder that has to stay empty.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "packing_fixtures.h"
#include "platform/ZipArchive.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using PackingFixtures::ScratchFolder;
using PackingFixtures::ZipItem;

TEST(ZipArchive, ListsUtf8NamesAndKindsInTheCLocale) {
    ScratchFolder scratch;
    const std::string zip = scratch.file("names.zip");
    PackingFixtures::writeZip(zip, {{"Résumé/", "", ZipItem::Kind::directory},
                                    {"Résumé/naïve café.txt", "x"},
                                    {"日本語.pdf", "y"},
                                    {"shortcut", "Résumé", ZipItem::Kind::symlink}});
    const auto entries = ZipArchive::list(zip);
    ASSERT_TRUE(entries.has_value());
    const std::vector<ZipArchive::Entry> expected = {
        {"Résumé/", ZipArchive::EntryKind::directory},
        {"Résumé/naïve café.txt", ZipArchive::EntryKind::file},
        {"日本語.pdf", ZipArchive::EntryKind::file},
        {"shortcut", ZipArchive::EntryKind::link},
    };
    // The whole vectors are compared, so the order of writing counts too, as does the slash that a
    // folder's name keeps at its end.
    EXPECT_EQ(*entries, expected);
}

TEST(ZipArchive, NamesWithoutTheUtf8FlagKeepTheirBytes) {
    ScratchFolder scratch;
    const std::string zip = scratch.file("legacy.zip");
    const std::string latin1 = "caf\xe9.txt";  // not valid UTF-8
    PackingFixtures::writeFile(
        zip, PackingFixtures::unflaggedZipBytes({{"Résumé.pdf", "r"}, {latin1, "l"}}));
    const auto entries = ZipArchive::list(zip);
    ASSERT_TRUE(entries.has_value());
    const std::vector<ZipArchive::Entry> expected = {{"Résumé.pdf", ZipArchive::EntryKind::file},
                                                     {latin1, ZipArchive::EntryKind::file}};
    EXPECT_EQ(*entries, expected);

    const std::string into = scratch.file("into");
    // The bytes that were listed must also become the file names on disk: the lone 0xE9 is neither
    // converted nor refused.
    std::filesystem::create_directory(into);
    ZipArchive::Budget budget{1000, 10};
    ASSERT_EQ(ZipArchive::extract(zip, into, budget), ZipArchive::Outcome::extracted);
    EXPECT_EQ(PackingFixtures::readFile(into + "/Résumé.pdf"), "r");
    EXPECT_EQ(PackingFixtures::readFile(into + "/" + latin1), "l");
}

TEST(ZipArchive, UnreadableArchivesListNothing) {
    ScratchFolder scratch;
    const std::string notZip = scratch.file("text.zip");
    PackingFixtures::writeFile(notZip, std::string(5000, 't'));
    // No value is different from an empty list: a file that is no zip and a file that does not
    // exist both give no value.
    EXPECT_FALSE(ZipArchive::list(notZip).has_value());
    EXPECT_FALSE(ZipArchive::list(scratch.file("missing.zip")).has_value());
}

TEST(ZipArchive, SafeComponents) {
    using Components = std::vector<std::string>;
    // Empty and "." components are dropped, so "./a//b/" becomes a, b. A component that is exactly
    // ".." rejects the whole name, even in "a/..", which would not climb out, while "..b" and
    // "c.." are ordinary names. A leading slash rejects the name as well, and so does having no
    // component left, as with "./".
    const std::pair<const char*, std::optional<Components>> cases[] = {
        {"a/b.txt", Components{"a", "b.txt"}},
        {"./a//b/", Components{"a", "b"}},
        {".env", Components{".env"}},
        {"a/..b/c..", Components{"a", "..b", "c.."}},
        {"../evil", std::nullopt},
        {"a/../../evil", std::nullopt},
        {"a/..", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"", std::nullopt},
        {"./", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ZipArchive::safeComponents(name), expected);
    }
}

class ZipExtraction : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(destination_);
        fs::create_directory(outside_);
    }
    // Writes the items to archive.zip and extracts them into the destination. The budget is taken
    // by value, so what one call spends is not missing from the next; a test that needs to see the
    // remainder calls ZipArchive::extract itself.
    ZipArchive::Outcome extract(const std::vector<ZipItem>& items,
                                ZipArchive::Budget budget = {1 << 30, 1000, 8}) {
        const std::string zip = scratch_.file("archive.zip");
        PackingFixtures::writeZip(zip, items);
        return ZipArchive::extract(zip, destination_, budget);
    }
    // A default-constructed directory iterator marks the end, so the distance is the number of
    // items directly inside the outside folder.
    std::size_t outsideCount() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(outside_), {}));
    }

    // Must stay the first member: the initializers of the two paths below call it, and members are
    // initialized in order of declaration.
    ScratchFolder scratch_;
    std::string destination_ = scratch_.file("into");
    std::string outside_ = scratch_.file("outside");
};

TEST_F(ZipExtraction, WritesFilesAndFoldersWithTheirContentAndDate) {
    // The archive has no entries for "deep/" or "deep/er/", so extraction has to create missing
    // parent folders itself.
    EXPECT_EQ(extract({{"empty/", "", ZipItem::Kind::directory},
                       {"deep/er/note.txt", "hello"},
                       {"Résumé.pdf", "%PDF"}}),
              ZipArchive::Outcome::extracted);
    EXPECT_TRUE(fs::is_directory(destination_ + "/empty"));
    EXPECT_EQ(PackingFixtures::readFile(destination_ + "/deep/er/note.txt"), "hello");
    EXPECT_EQ(PackingFixtures::readFile(destination_ + "/Résumé.pdf"), "%PDF");
    const auto written = fs::last_write_time(destination_ + "/deep/er/note.txt");
    // The epoch of the file clock is not fixed by the standard, so the time is converted to the
    // system clock before it is compared as Unix seconds. A fixed value can only match if the date
    // is set explicitly and not left at the moment of writing.
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::file_clock::to_sys(written).time_since_epoch())
                  .count(),
              1700000000);
}

TEST_F(ZipExtraction, SkipsClimbingAbsoluteAndLinkEntries) {
    const std::string absolute = outside_ + "/absolute.txt";
    // The outside folder is a sibling of the destination, so "../outside/slip.txt" would land in
    // it if it were followed. Such entries are passed over one by one; they do not end the
    // extraction, and the outcome is still "extracted".
    EXPECT_EQ(extract({{"../outside/slip.txt", "slip"},
                       {"a/../../outside/slip2.txt", "slip"},
                       {absolute, "abs"},
                       {"link", outside_, ZipItem::Kind::symlink},
                       {"link/through.txt", "through"},
                       {"kept.txt", "kept"}}),
              ZipArchive::Outcome::extracted);
    EXPECT_EQ(outsideCount(), 0u);
    EXPECT_EQ(PackingFixtures::readFile(destination_ + "/kept.txt"), "kept");
    // The link entry was skipped, so the later entry made a real folder of that name.
    EXPECT_FALSE(fs::is_symlink(destination_ + "/link"));
    EXPECT_EQ(PackingFixtures::readFile(destination_ + "/link/through.txt"), "through");
}

TEST_F(ZipExtraction, NeverWritesThroughALinkAlreadyThere) {
    fs::create_directory_symlink(outside_, destination_ + "/folder");
    fs::create_symlink(outside_ + "/target.txt", destination_ + "/file.txt");
    // A link in place of a parent folder cannot be avoided by choosing another name, so the
    // extraction fails instead of following it.
    EXPECT_EQ(extract({{"folder/inside.txt", "x"}}), ZipArchive::Outcome::failed);
    // A file goes beside the link, under the next free name.
    EXPECT_EQ(extract({{"file.txt", "x"}}), ZipArchive::Outcome::extracted);
    // The link's target was never created, yet the name counts as taken: the link is left as it
    // was and nothing appears behind it.
    EXPECT_TRUE(fs::is_symlink(destination_ + "/file.txt"));
    EXPECT_EQ(PackingFixtures::readFile(destination_ + "/file 2.txt"), "x");
    EXPECT_EQ(outsideCount(), 0u);
}

TEST_F(ZipExtraction, StopsAtAnEntryDeeperThanTheBudgetAllows) {
    // Only folders count towards the depth. With a limit of 2, "a/b/c.txt" fits because it lies in
    // two folders, while "a/b/c/d.txt" and the folder entry "a/b/c/" both need three.
    EXPECT_EQ(extract({{"a/b/c.txt", "c"}, {"a/b/", "", ZipItem::Kind::directory}}, {1000, 10, 2}),
              ZipArchive::Outcome::extracted);
    EXPECT_EQ(extract({{"ok.txt", "ok"}, {"a/b/c/d.txt", "d"}}, {1000, 10, 2}),
              ZipArchive::Outcome::tooDeep);
    EXPECT_EQ(extract({{"a/b/c/", "", ZipItem::Kind::directory}}, {1000, 10, 2}),
              ZipArchive::Outcome::tooDeep);
    EXPECT_FALSE(fs::exists(destination_ + "/a/b/c"));
}

TEST_F(ZipExtraction, StopsWhenTheBudgetRunsOut) {
    const std::vector<ZipItem> items = {{"a.bin", std::string(3000, 'a')},
                                        {"b.bin", std::string(3000, 'b')}};
    // The limits are inclusive: two files of 3000 bytes fit exactly into 6000 bytes and 2 entries,
    // and one byte or one entry less is over budget.
    EXPECT_EQ(extract(items, {6000, 2}), ZipArchive::Outcome::extracted);
    EXPECT_EQ(extract(items, {5999, 2}), ZipArchive::Outcome::overBudget);
    EXPECT_EQ(extract(items, {6000, 1}), ZipArchive::Outcome::overBudget);

    ZipArchive::Budget shared{10000, 100};
    const std::string zip = scratch_.file("shared.zip");
    PackingFixtures::writeZip(zip, items);
    EXPECT_EQ(ZipArchive::extract(zip, destination_, shared), ZipArchive::Outcome::extracted);
    // The first extraction took 6000 of 10000 bytes and 2 of 100 entries. The second would need
    // 6000 bytes again with only 4000 left, so it stops although the entries would suffice.
    EXPECT_EQ(shared.bytes, 4000);
    EXPECT_EQ(shared.entries, 98);
    EXPECT_EQ(ZipArchive::extract(zip, destination_, shared), ZipArchive::Outcome::overBudget);
}

TEST_F(ZipExtraction, DamagedOrForeignArchivesFail) {
    std::string damaged =
        PackingFixtures::zipBytes({{"big.txt", std::string(200000, 'z') + "end"}});
    ASSERT_GT(damaged.size(), 200u);
    // The size check above keeps bytes 60 to 119 inside the string and clear of its last 80 bytes;
    // a zip has its directory at the end. XOR with a non-zero value changes each byte it touches.
    for (std::size_t at = 60; at < 120; ++at) damaged[at] = static_cast<char>(damaged[at] ^ 0x5a);
    const std::string damagedZip = scratch_.file("damaged.zip");
    PackingFixtures::writeFile(damagedZip, damaged);
    ZipArchive::Budget budget{1 << 30, 1000};
    EXPECT_EQ(ZipArchive::extract(damagedZip, destination_, budget), ZipArchive::Outcome::failed);

    const std::string text = scratch_.file("text.zip");
    PackingFixtures::writeFile(text, "not an archive at all");
    EXPECT_EQ(ZipArchive::extract(text, destination_, budget), ZipArchive::Outcome::failed);
    EXPECT_EQ(ZipArchive::extract(scratch_.file("none.zip"), destination_, budget),
              ZipArchive::Outcome::failed);
}

}  // namespace
}  // namespace qv

/*
 * Checks how recent folders and scored matches are merged into one list of suggestion rows, which
 * rows are offered as alternates, and how items are split into balanced rows. The calls take plain
 * values and return new lists, so no state passes from one test to the next. Age matters only as
 * the distance between a folder's filing time and the fixed moment passed in as now, which keeps
 * the time limits exact. Whole arrangements are turned into short strings, so a failed case shows
 * its order, scores and reasons together.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "core/FolderRows.h"
#include "ranking/ReasonTexts.h"
#include "ranking/RecentFolders.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::fixedNow;
using TestSupport::letterFolder;
using TestSupport::suggestion;

// A row as "name score reason|reason" so a whole arrangement reads as one line.
std::vector<std::string> describe(const std::vector<Suggestion>& rows) {
    std::vector<std::string> out;
    for (const Suggestion& row : rows) {
        // `std::to_string` prints six decimals, so 0.7 becomes "0.700000" and its first four
        // characters are "0.70". Tiny binary errors in a score are rounded away before the cut.
        std::string text = row.folder.name + " " + std::to_string(row.score).substr(0, 4);
        for (std::size_t i = 0; i < row.reasons.size(); ++i)
            text += (i == 0 ? " " : "|") + row.reasons[i];
        out.push_back(text);
    }
    return out;
}

IndexedFolder filedAgo(const std::string& id, std::optional<std::chrono::seconds> ago) {
    IndexedFolder folder = letterFolder(id);
    // Without an age the folder keeps the filing time `letterFolder` gave it, which the table uses
    // as the never-filed case.
    if (ago) folder.lastFiledAt = fixedNow() - *ago;
    return folder;
}

TEST(RecentFoldersArrange, Examples) {
    const IndexedFolder c = letterFolder("C");
    const IndexedFolder b = letterFolder("B");
    struct Case {
        const char* what;
        std::vector<IndexedFolder> recent;
        std::vector<Suggestion> matches;
        std::vector<std::string> expected;
    };
    // The first recent folder becomes the "Last used" row. A match goes above it when it is strong
    // and scores strictly higher, or when the last filing is more than 1800 s old; then even 0.5
    // is enough. With no recent folders, 0.7 is lifted to the front while 0.6 stays where it was.
    // A "Recent" label appears only on a row with no match of its own.
    const Case cases[] = {
        {"nothing at all", {}, {}, {}},
        {"no recent, strong B lifted",
         {},
         {suggestion(letterFolder("A"), 0.5, {"m"}), suggestion(b, 0.7, {"n"})},
         {"B 0.70 n", "A 0.50 m"}},
        {"no recent, nothing strong",
         {},
         {suggestion(letterFolder("A"), 0.5), suggestion(b, 0.6)},
         {"A 0.50", "B 0.60"}},
        {"strong C lifted over recent rows",
         {filedAgo("A", 10min), b},
         {suggestion(b, 0.8, {"m"}), suggestion(c, 0.9, {"n"})},
         {"C 0.90 n", "A 0.00 Last used", "B 0.80 m"}},
        {"matched last-used folder keeps its reasons after the label",
         {filedAgo("A", 10min)},
         {suggestion(letterFolder("A"), 0.9, {"m"}), suggestion(c, 0.95, {"n"})},
         {"C 0.95 n", "A 0.90 Last used|m"}},
        {"equal score is not strictly greater",
         {filedAgo("A", 10min)},
         {suggestion(letterFolder("A"), 0.9), suggestion(c, 0.9)},
         {"A 0.90 Last used", "C 0.90"}},
        {"stale last-used folder gives way",
         {filedAgo("A", 2h)},
         {suggestion(c, 0.5)},
         {"C 0.50", "A 0.00 Last used"}},
        {"fresh last-used folder holds",
         {filedAgo("A", 5min)},
         {suggestion(c, 0.5)},
         {"A 0.00 Last used", "C 0.50"}},
        {"exactly 1800 s holds",
         {filedAgo("A", 1800s)},
         {suggestion(c, 0.5)},
         {"A 0.00 Last used", "C 0.50"}},
        {"never filed holds",
         {filedAgo("A", std::nullopt)},
         {suggestion(c, 0.5)},
         {"A 0.00 Last used", "C 0.50"}},
        {"recent row of the best match moves up without Recent",
         {filedAgo("A", 2h), b},
         {suggestion(b, 0.5, {"m"})},
         {"B 0.50 m", "A 0.00 Last used"}},
        {"best match is the last-used folder itself",
         {filedAgo("A", 2h), b},
         {suggestion(letterFolder("A"), 0.0, {"m"})},
         {"A 0.00 Last used|m", "B 0.00 Recent"}},
        {"every entry of a lifted folder leaves the others",
         {},
         {suggestion(c, 0.9, {"first"}), suggestion(b, 0.5), suggestion(c, 0.4, {"second"})},
         {"C 0.90 first", "B 0.50"}},
        {"duplicates of unlifted others remain",
         {},
         {suggestion(c, 0.5), suggestion(b, 0.4), suggestion(c, 0.3)},
         {"C 0.50", "B 0.40", "C 0.30"}},
    };
    for (const Case& c2 : cases) {
        SCOPED_TRACE(c2.what);
        // Comparing the full list also catches extra rows: lifting C at 0.9 must remove its second
        // entry at 0.4, while an unlifted C keeps both of its entries.
        EXPECT_EQ(describe(RecentFolders::arrange(c2.recent, c2.matches, fixedNow())), c2.expected);
    }
}

TEST(RecentFoldersArrange, RowHoldsTheRecentFolderValueNotTheMatchCopy) {
    IndexedFolder recent = filedAgo("A", 10min);
    recent.displayPath = "recent copy";
    IndexedFolder matched = letterFolder("A");
    matched.displayPath = "match copy";
    // Both copies are folder A and differ only in `displayPath`, so the single row shows that they
    // were merged and which copy won.
    const auto rows = RecentFolders::arrange({recent}, {suggestion(matched, 0.2)}, fixedNow());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].folder.displayPath, "recent copy");
}

TEST(RecentFoldersArrange, ARecentRowCarriesItsMatchsContentEvidenceAndNoneWithoutAMatch) {
    Suggestion matched = suggestion(letterFolder("B"), 0.5);
    matched.content = ContentEvidence{0.4, 0.1, 1};
    Suggestion other = suggestion(letterFolder("C"), 0.3);
    other.content = ContentEvidence{0.3, -0.1, 0};
    // B scores only 0.5 and A was filed 10 minutes ago, so nothing is lifted and the rows stay A,
    // B, C.
    const auto rows = RecentFolders::arrange({filedAgo("A", 10min), filedAgo("B", 20min)},
                                             {matched, other}, fixedNow());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].folder.name, "A");
    EXPECT_EQ(rows[0].content, std::nullopt);  // "Last used", matched nothing
    EXPECT_EQ(rows[1].folder.name, "B");
    EXPECT_EQ(rows[1].content, matched.content);
    EXPECT_EQ(rows[2].content, other.content);
}

TEST(RecentFoldersAlternates, RecentAndUpToThreeWithEvidence) {
    const std::vector<std::string> evidence = {ReasonTexts::matches("x")};
    std::vector<Suggestion> list = {suggestion(letterFolder("P"), 0.9, evidence),
                                    suggestion(letterFolder("Q"), 0.8),
                                    suggestion(letterFolder("R"), 0.7, evidence),
                                    suggestion(letterFolder("S"), 0.6, {"From bank.example"}),
                                    suggestion(letterFolder("T"), 0.5, {"Chosen by Claude"}),
                                    suggestion(letterFolder("U"), 0.4, evidence),
                                    suggestion(letterFolder("V"), 0.3, {"Possible match"})};
    // P leads the list and is therefore no alternate, despite its evidence. Q has no reason but is
    // recent; R, S and T fill the three places for evidence, so U is left out. "Possible match"
    // does not count as evidence for V.
    EXPECT_THAT(TestSupport::namesOf(RecentFolders::alternates(list, {"/f/Q"})),
                ElementsAre("Q", "R", "S", "T"));
    // The leading entry stays out even when it is itself recent.
    EXPECT_THAT(RecentFolders::alternates({list.front()}, {"/f/P"}), IsEmpty());
    // Recent folders never count toward the three.
    EXPECT_THAT(TestSupport::namesOf(RecentFolders::alternates(list, {"/f/Q", "/f/R", "/f/V"})),
                ElementsAre("Q", "R", "S", "T", "U", "V"));
}

TEST(RecentFoldersRows, BalancedRows) {
    struct Case {
        int count;
        std::size_t width;
        std::vector<std::size_t> lengths;
    };
    // The row count is the item count divided by the width, rounded up, and the earlier rows take
    // the remainder. Ten items at width 4 need three rows, giving 4, 3, 3 where plain filling
    // would give 4, 4, 2.
    const Case cases[] = {{7, 3, {3, 2, 2}}, {10, 4, {4, 3, 3}}, {2, 5, {2}},
                          {0, 3, {}},        {6, 3, {3, 3}},     {5, 1, {1, 1, 1, 1, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<int> items;
        for (int i = 0; i < c.count; ++i) items.push_back(i);
        const auto rows = RecentFolders::rows(items, c.width);
        std::vector<std::size_t> lengths;
        std::vector<int> flattened;
        for (const auto& row : rows) {
            lengths.push_back(row.size());
            flattened.insert(flattened.end(), row.begin(), row.end());
        }
        EXPECT_EQ(lengths, c.lengths);
        // Joining the rows again must give the input, so no item is lost, repeated or moved.
        EXPECT_EQ(flattened, items);
    }
}

}  // namespace
}  // namespace qv

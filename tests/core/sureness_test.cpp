// When the Inbox's first row is sure: the rule's table of cases, each a small ranking (scores,
// reasons, content evidence) arranged with the recent folders as the Inbox arranges it; and the
// likeness to recent filings that the rule reads.

#include "ranking/Sureness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "core/FolderRows.h"
#include "ranking/ReasonTexts.h"
#include "ranking/RecentFilings.h"
#include "ranking/RecentFolders.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using TestSupport::fixedNow;
using TestSupport::letterFolder;

// A suggestion as the ranker makes it: score, reasons and content evidence. Unless told, the
// folder leads on shared words and its rival on content is far from it.
Suggestion ranked(const std::string& id, double score, std::vector<std::string> reasons, double fit,
                  double lead, std::size_t filesFitBest = 1, double wordsLead = 0.05,
                  double rivalCloseness = 0.0) {
    // The evidence is filled by position, so the arguments must keep the order fit, lead,
    // filesFitBest, wordsLead, rivalCloseness. Likeness is not given here; alike writes it
    // afterwards.
    return {letterFolder(id), score, std::move(reasons),
            ContentEvidence{fit, lead, filesFitBest, wordsLead, rivalCloseness}};
}

// A suggestion whose document is like the documents filed lately into its folder, by
// `likeness`, and more so than like those filed elsewhere, by `likenessLead`; on content it
// trails.
Suggestion alike(const std::string& id, double score, double likeness, double likenessLead) {
    // Each content value is too low for the content rule: fit 0.22 is under 0.29, lead -0.04 under
    // 0.02, the words lead -0.02 under 0.01, and no file fits best. If such a row is sure,
    // likeness alone made it so.
    Suggestion made = ranked(id, score, {}, 0.22, -0.04, 0, -0.02);
    made.content->likeness = likeness;
    made.content->likenessLead = likenessLead;
    return made;
}

IndexedFolder filedAt(const std::string& id, TimePoint when) {
    IndexedFolder folder = letterFolder(id);
    folder.lastFiledAt = when;
    return folder;
}

// Only the folder and the action are set, so the order of the list, newest first, has to say which
// event came last.
FilingEvent event(const std::string& folderID, FilingAction action) {
    FilingEvent made;
    made.destinationFolderID = folderID;
    made.action = action;
    return made;
}

struct Case {
    const char* what;
    std::vector<Suggestion> matches;    // the ranking, best first
    std::vector<IndexedFolder> recent;  // the recent folders, most recent first
    std::vector<FilingEvent> history;   // newest first
    // How many waiting files the answer has to hold for. The content rule needs filesFitBest to
    // cover them all: 4 of 4 passes, 3 of 4 and 4 of 5 do not. Likeness passes with 1 file and
    // fails with 2.
    std::size_t filedByReturn = 1;
    const char* first;  // the Inbox's first row ("" for none)
    bool sure;
};

// A high score does not make a row sure: a folder scored 1.0 without content evidence is refused,
// and so is a keyword match at 0.75 that trails on content. There are two routes, content evidence
// and likeness to recent filings, and a filing just put back closes both.
TEST(Sureness, TheInboxsFirstRowIsSureOnlyOnContentOrLikeness) {
    const TimePoint now = fixedNow();
    const std::string matchesInvoices = ReasonTexts::matches("Invoices");
    const std::string matchesUsb = ReasonTexts::matches("Usb");
    const std::string filedRecently(ReasonTexts::filedRecently);
    const std::string sharesWords(ReasonTexts::sharesWords);
    // The limits are inclusive. On content, fit 0.29, lead 0.02 and words lead 0.01 pass together,
    // while fit 0.2899 or lead 0.0199 fails. A close rival raises the lead needed: 0.05 passes at
    // closeness 0.4 and fails at 0.9. On likeness, 0.7 with a lead of 0.1 passes, while 0.6999 or
    // 0.0999 fails. If a limit changes, the rows at its edge have to move with it.
    const std::vector<Case> cases{
        {"nothing ranked, nothing recent", {}, {}, {}, 1, "", false},
        {"the plain case: an invoice beside a folder of invoices",
         {ranked("invoices", 0.463, {matchesInvoices}, 0.55, 0.45),
          ranked("taxes", 0.12, {}, 0.10, -0.45)},
         {},
         {},
         1,
         "invoices",
         true},
        {"a folder name alone: first on the name, behind on content",
         {ranked("usb", 0.45, {matchesUsb}, 0.28, -0.015),
          ranked("power", 0.30, {sharesWords}, 0.34, 0.015)},
         {},
         {},
         1,
         "usb",
         false},
        {"first on a folder name, but another folder is sure on content: that one goes first",
         {ranked("usb", 0.45, {matchesUsb}, 0.28, -0.06),
          ranked("power", 0.30, {sharesWords}, 0.34, 0.06)},
         {},
         {},
         1,
         "power",
         true},
        {"a folder name with content barely ahead",
         {ranked("usb", 0.47, {matchesUsb}, 0.40, 0.015), ranked("power", 0.25, {}, 0.385, -0.015)},
         {},
         {},
         1,
         "usb",
         false},
        {"recency alone: the last-used folder matched nothing",
         {ranked("taxes", 0.30, {}, 0.20, -0.05)},
         {filedAt("electricity", now - 1min)},
         {},
         1,
         "electricity",
         false},
        {"recency alone: the last-used folder matched, but not on content",
         {ranked("electricity", 0.36, {filedRecently}, 0.12, -0.24),
          ranked("tickets", 0.31, {}, 0.36, 0.12, 1, -0.01)},
         {filedAt("electricity", now - 1min)},
         {},
         1,
         "electricity",
         false},
        {"a lifted recent folder behind on content",
         {ranked("b", 0.50, {filedRecently}, 0.30, -0.08),
          ranked("c", 0.45, {sharesWords}, 0.38, 0.08, 1, -0.01)},
         {filedAt("a", now - 2h), filedAt("b", now - 5h)},
         {},
         1,
         "b",
         false},
        {"a lifted recent folder that leads on content",
         {ranked("b", 0.50, {sharesWords}, 0.42, 0.09), ranked("c", 0.30, {}, 0.33, -0.09)},
         {filedAt("a", now - 2h), filedAt("b", now - 5h)},
         {},
         1,
         "b",
         true},
        {"a strong match lifted above the last-used folder",
         {ranked("c", 0.70, {sharesWords}, 0.52, 0.20), ranked("a", 0.40, {}, 0.32, -0.20)},
         {filedAt("a", now - 1min)},
         {},
         1,
         "c",
         true},
        {"the folder whose filing was just put back",
         {ranked("taxes", 0.52, {sharesWords}, 0.48, 0.16)},
         {filedAt("taxes", now - 1min)},
         {event("/f/taxes", FilingAction::undone), event("/f/taxes", FilingAction::filed)},
         1,
         "taxes",
         false},
        {"the same folder filed into again after the put-back",
         {ranked("taxes", 0.52, {sharesWords}, 0.48, 0.16)},
         {filedAt("taxes", now - 1min)},
         {event("/f/taxes", FilingAction::filed), event("/f/taxes", FilingAction::undone)},
         1,
         "taxes",
         true},
        {"another folder's put-back",
         {ranked("taxes", 0.52, {sharesWords}, 0.48, 0.16)},
         {},
         {event("/f/bills", FilingAction::undone)},
         1,
         "taxes",
         true},
        {"a source rule's folder has no content evidence",
         {Suggestion{letterFolder("downloads"), 1.0, {ReasonTexts::from("shop.example")}}},
         {},
         {},
         1,
         "downloads",
         false},
        {"a user keyword without content",
         {ranked("acme", 0.75, {ReasonTexts::youSaid("acme")}, 0.15, -0.10)},
         {},
         {},
         1,
         "acme",
         false},
        {"four waiting files that each fit the folder best",
         {ranked("receipts", 0.5, {sharesWords}, 0.45, 0.12, 4)},
         {},
         {},
         4,
         "receipts",
         true},
        {"one of four waiting files fits another folder better",
         {ranked("receipts", 0.5, {sharesWords}, 0.45, 0.12, 3)},
         {},
         {},
         4,
         "receipts",
         false},
        {"the current file alone is filed (a new name is typed)",
         {ranked("receipts", 0.5, {sharesWords}, 0.45, 0.12, 1)},
         {},
         {},
         1,
         "receipts",
         true},
        {"five waiting, four ranked together: the fifth is not judged",
         {ranked("receipts", 0.5, {sharesWords}, 0.45, 0.12, 4)},
         {},
         {},
         5,
         "receipts",
         false},
        {"fit, lead and shared words exactly at the thresholds",
         {ranked("a", 0.3, {}, 0.29, 0.02, 1, 0.01)},
         {},
         {},
         1,
         "a",
         true},
        {"fit just below", {ranked("a", 0.3, {}, 0.2899, 0.02, 1, 0.01)}, {}, {}, 1, "a", false},
        {"lead just below", {ranked("a", 0.3, {}, 0.29, 0.0199, 1, 0.01)}, {}, {}, 1, "a", false},
        {"ahead on meaning, level on shared words",
         {ranked("a", 0.5, {}, 0.45, 0.12, 1, 0.0)},
         {},
         {},
         1,
         "a",
         false},
        {"ahead on meaning, behind on shared words",
         {ranked("a", 0.5, {}, 0.45, 0.12, 1, -0.03)},
         {},
         {},
         1,
         "a",
         false},
        {"a lead that is clear of a distant rival",
         {ranked("a", 0.5, {}, 0.40, 0.05, 1, 0.05, 0.4)},
         {},
         {},
         1,
         "a",
         true},
        {"the same lead over a near neighbour falls short",
         {ranked("a", 0.5, {}, 0.40, 0.05, 1, 0.05, 0.9)},
         {},
         {},
         1,
         "a",
         false},
        {"a match sure on content lifted above the last-used folder, far below a strong score",
         {ranked("a", 0.50, {filedRecently}, 0.30, -0.08), ranked("c", 0.40, {}, 0.38, 0.08)},
         {filedAt("a", now - 1min)},
         {},
         1,
         "c",
         true},
        {"like what was just filed into the last-used folder",
         {alike("electricity", 0.35, 0.9, 0.4), ranked("taxes", 0.30, {}, 0.26, 0.04)},
         {filedAt("electricity", now - 5min)},
         {},
         1,
         "electricity",
         true},
        {"likeness and its lead exactly at the thresholds",
         {alike("electricity", 0.35, 0.7, 0.1)},
         {filedAt("electricity", now - 5min)},
         {},
         1,
         "electricity",
         true},
        {"unlike what was just filed there",
         {alike("electricity", 0.35, 0.6999, 0.4)},
         {filedAt("electricity", now - 5min)},
         {},
         1,
         "electricity",
         false},
        {"as like what was filed elsewhere lately",
         {alike("electricity", 0.35, 0.9, 0.0999)},
         {filedAt("electricity", now - 5min)},
         {},
         1,
         "electricity",
         false},
        {"like what was just filed, but two files wait",
         {alike("electricity", 0.35, 0.9, 0.4)},
         {filedAt("electricity", now - 5min)},
         {},
         2,
         "electricity",
         false},
        {"like what was just filed, but that filing was put back",
         {alike("electricity", 0.35, 0.9, 0.4)},
         {filedAt("electricity", now - 5min)},
         {event("/f/electricity", FilingAction::undone),
          event("/f/electricity", FilingAction::filed)},
         1,
         "electricity",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Arranging decides which row is judged, so it comes first. A recent folder can lead
        // without any match, as electricity does, but a match that is sure on content can go above
        // it: c, scored 0.40, is placed before a, scored 0.50 and used a minute ago.
        const std::vector<Suggestion> rows = RecentFolders::arrange(c.recent, c.matches, now);
        // Calling front() on an empty vector is undefined, so an empty list becomes nullopt, which
        // isSure answers with false.
        const std::optional<Suggestion> first =
            rows.empty() ? std::nullopt : std::optional<Suggestion>(rows.front());
        // The order is checked apart from the sureness, so a failure shows which of the two went
        // wrong.
        EXPECT_EQ(first ? first->folder.name : "", c.first);
        // The newest event for a folder decides: undone after filed withholds sureness from taxes,
        // a filing after the put-back restores it, and a put-back in bills leaves taxes alone.
        EXPECT_EQ(Sureness::isSure(first, c.filedByReturn, Sureness::putBackFolders(c.history)),
                  c.sure);
    }
}

TEST(Sureness, ContentFitWeighsMeaningAndSharedWordsAsTheRankingDoes) {
    const RankingWeights weights;  // meaning 0.5, shared words 0.25
    // A weighted average: 0.5 * 0.6 + 0.25 * 0.3 is 0.375, and divided by the weight sum 0.75 it
    // gives 0.5.
    EXPECT_DOUBLE_EQ(Sureness::contentFit(0.6, 0.3, weights), (0.5 * 0.6 + 0.25 * 0.3) / 0.75);
    EXPECT_DOUBLE_EQ(Sureness::contentFit(0.0, 0.0, weights), 0.0);
    // Dividing by the sum keeps a full match at 1.0 although the weights add up to only 0.75.
    EXPECT_DOUBLE_EQ(Sureness::contentFit(1.0, 1.0, weights), 1.0);
    RankingWeights none;
    // With both weights at zero that division would be 0 / 0; the answer has to be 0.0 and not
    // NaN.
    none.semantic = none.lexical = 0.0;
    EXPECT_DOUBLE_EQ(Sureness::contentFit(0.6, 0.3, none), 0.0);
}

TEST(Sureness, AFolderIsPutBackUntilItsNextFiling) {
    // The first event met for each folder decides: a was undone last and is in the set, b was
    // filed again after its put-back and is out, and c was undone with no later filing.
    const std::vector<FilingEvent> history{
        event("/f/a", FilingAction::undone), event("/f/b", FilingAction::filed),
        event("/f/b", FilingAction::undone), event("/f/a", FilingAction::filed),
        event("/f/c", FilingAction::undone)};
    EXPECT_EQ(Sureness::putBackFolders(history), (std::unordered_set<std::string>{"/f/a", "/f/c"}));
    EXPECT_TRUE(Sureness::putBackFolders({}).empty());
    // Identifiers are compared as the rest of the rules compare them: canonically.
    const std::unordered_set<std::string> decomposed =
        Sureness::putBackFolders({event("/f/Cafe\u0301", FilingAction::undone)});
    // Fit 0.5 and lead 0.2 clear the content limits, so only the put-back can make this false. The
    // two spellings of é differ in bytes, and a plain string comparison would miss the match.
    EXPECT_FALSE(Sureness::isSure(ranked("Caf\u00E9", 0.5, {}, 0.5, 0.2), 1, decomposed));
}

// Likeness: the closest document filed into the folder within the batch window, against the
// closest filed anywhere else, however long ago.
TEST(Sureness, LikenessIsToTheDocumentsJustFiledThereOverThoseFiledElsewhere) {
    const TimePoint now = fixedNow();
    // The vectors have length 1, or nearly so, and the document lies along the first axis, so its
    // cosine with a filing is that filing's first number.
    const std::vector<float> document{1.0f, 0.0f};
    const std::vector<float> near{0.9f, 0.43589f};  // cosine 0.9 with the document
    const std::vector<float> middling{0.6f, 0.8f};  // cosine 0.6
    const std::vector<float> apart{0.0f, 1.0f};     // cosine 0
    // Electricity appears twice, so the closest of its filings has to be used: 0.9 and not 0.6.
    const std::vector<RecentFiling> filings{
        {"/f/electricity", near, now - 5min},
        {"/f/tickets", middling, now - 10min},
        {"/f/electricity", middling, now - 20min},
        {"/f/bills", near, now - 31min},  // outside the window for bills, still a filing elsewhere
        {"/f/taxes", apart, now - 2min},
    };
    // health has no filing at all, and downloads has no content evidence for a likeness to be
    // written into.
    std::vector<Suggestion> rows{ranked("electricity", 0.4, {}, 0.2, -0.1),
                                 ranked("tickets", 0.3, {}, 0.3, 0.1),
                                 ranked("bills", 0.2, {}, 0.1, -0.2),
                                 ranked("health", 0.1, {}, 0.1, -0.2),
                                 {letterFolder("downloads"), 1.0, {}}};
    // Changes the rows in place. Electricity's closest own filing is 0.9 and the closest elsewhere
    // is the bill, also 0.9, so its lead is 0. For tickets the lead is 0.6 - 0.9 = -0.3.
    RecentFilings::judgeLikeness(rows, document, filings, now);
    // Valid for rows 0 to 3 only, since row 4 has no content to read through.
    const auto likeness = [&](std::size_t i) { return rows[i].content->likeness; };
    const auto lead = [&](std::size_t i) { return rows[i].content->likenessLead; };
    EXPECT_NEAR(likeness(0), 0.9, 1e-4);
    EXPECT_NEAR(lead(0), 0.9 - 0.9, 1e-4);  // as like the bill filed 31 minutes ago
    EXPECT_NEAR(likeness(1), 0.6, 1e-4);
    EXPECT_NEAR(lead(1), 0.6 - 0.9, 1e-4);
    EXPECT_EQ(likeness(2), 0.0);  // its only filing is older than the window
    // A folder with no filing inside the window still gets a lead: 0 minus the closest elsewhere,
    // 0.9.
    EXPECT_NEAR(lead(2), -0.9, 1e-4);
    EXPECT_EQ(likeness(3), 0.0);
    EXPECT_FALSE(rows[4].content.has_value());  // no content evidence, none made up

    // Without the filing elsewhere, the folder of the like document leads by its likeness.
    std::vector<RecentFiling> fewer(filings.begin(), filings.begin() + 3);
    // The first three filings leave out the bill. The same rows are judged again, so the earlier
    // values have to be replaced: the closest elsewhere is now the ticket at 0.6.
    RecentFilings::judgeLikeness(rows, document, fewer, now);
    EXPECT_NEAR(lead(0), 0.9 - 0.6, 1e-4);
    // Its content lead is -0.1, so this comes from likeness alone: 0.9 and 0.3 are above the
    // limits of 0.7 and 0.1, with one file and no put-back.
    EXPECT_TRUE(Sureness::isSure(rows[0], 1, {}));
    // Without a vector the document is like nothing.
    RecentFilings::judgeLikeness(rows, std::nullopt, filings, now);
    // The 0.9 and 0.3 of the last round have to be cleared, or the row would stay sure from an
    // older judgement.
    EXPECT_EQ(likeness(0), 0.0);
    EXPECT_EQ(lead(0), 0.0);
    EXPECT_FALSE(Sureness::isSure(rows[0], 1, {}));
}

TEST(Sureness, TheNewestFilingsAreRemembered) {
    std::vector<RecentFiling> filings;
    // Three more than the limit are added, numbered from 0, so 0, 1 and 2 have to drop out as the
    // oldest.
    for (std::size_t i = 0; i < RecentFilings::limit + 3; ++i)
        RecentFilings::remember(filings, {"/f/" + std::to_string(i), {1.0f}, fixedNow()});
    // Stops here on failure, because front() and back() need a list that is not empty.
    ASSERT_EQ(filings.size(), RecentFilings::limit);
    // New filings go to the front, so the last number added, limit + 2, comes first.
    EXPECT_EQ(filings.front().folderID, "/f/" + std::to_string(RecentFilings::limit + 2));
    EXPECT_EQ(filings.back().folderID, "/f/3");
}

}  // namespace
}  // namespace qv

/*
 * Pins down the wording and grouping rules that WhereItGoes applies to ranked suggestions. Each
 * test builds suggestions, folders or times, passes them to one function and compares the exact
 * text or order that comes back. Reasons are plain strings, so the text ReasonTexts makes is also
 * what hasEvidence, shortReason and reasonSentence read, and a changed character there can change
 * their answers. Times are counted back from fixedNow, which keeps the relative phrases the same
 * on each run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>

#include "core/FolderRows.h"
#include "places/PlatformLayout.h"
#include "ranking/ReasonTexts.h"
#include "ranking/WhereItGoes.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using TestSupport::fixedNow;
using TestSupport::folderRow;
using TestSupport::letterFolder;
using TestSupport::namesOf;
using TestSupport::suggestion;

// The score stays at 0.1, so the reasons alone decide. One reason that counts is enough, even
// beside "Possible match", while five weak ones together are not. The curly quotes from
// ReasonTexts::matches count; the same words in straight quotes do not.
TEST(SuggestionRulesEvidence, ReasonTable) {
    struct Case {
        std::vector<std::string> reasons;
        bool evidence;
    };
    const Case cases[] = {
        {{"From example"}, true},
        {{ReasonTexts::from("bank.example")}, true},
        {{ReasonTexts::matches("Invoices")}, true},
        {{ReasonTexts::youSaid("acme")}, true},
        {{"Shares words with what's in it"}, true},
        {{"Chosen by Claude"}, true},
        {{"Matches"}, false},
        {{"Matches \"Invoices\""}, false},
        {{"Content fits this folder"}, false},
        {{"Possible match", "You file here often", "Last used", "Recent", "On disk"}, false},
        {{}, false},
        {{"Possible match", "Chosen by Claude"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.reasons));
        EXPECT_EQ(WhereItGoes::hasEvidence(suggestion(letterFolder("a"), 0.1, c.reasons)),
                  c.evidence);
    }
}

// Other rules recognise reasons by their text, so the curly quotes U+201C and U+201D are checked
// to the character.
TEST(SuggestionRulesReasonTexts, ExactCharacters) {
    EXPECT_EQ(ReasonTexts::matches("Tax"), "Matches \u201CTax\u201D");
    EXPECT_EQ(ReasonTexts::youSaid("acme"),
              "You said \u201C"
              "acme\u201D belongs here");
    EXPECT_EQ(ReasonTexts::from("bank.example"), "From bank.example");
}

TEST(SuggestionRulesGroups, EvidenceRecentAndPinned) {
    const std::vector<std::string> matches = {ReasonTexts::matches("x")};
    std::vector<Suggestion> list;
    // Five matches with equal scores, two more than mightFit shows, make its cap of three visible.
    for (const char* id : {"p", "q", "r", "s", "t"})
        list.push_back(suggestion(letterFolder(id), 0.5, matches));
    list.push_back(suggestion(letterFolder("a"), 0.2, {"Recent"}));
    list.push_back(suggestion(letterFolder("b"), 0.2, {"Last used"}));

    // The recent group follows the identifiers in the third argument, not the ranking. s, the
    // fourth match, missed mightFit and can still appear here.
    const auto groups = WhereItGoes::groups(list, {}, {"/f/b", "/f/s", "/f/a", "/f/b"});
    EXPECT_THAT(namesOf(groups.mightFit), ElementsAre("p", "q", "r"));
    EXPECT_THAT(namesOf(groups.recent), ElementsAre("b", "s", "a"));

    // Pinned folders leave both groups, and they leave before the cap is applied: without p the
    // three places go to q, r and s.
    const auto pinned = WhereItGoes::groups(list, {"/f/p", "/f/b"}, {"/f/b", "/f/a"});
    EXPECT_THAT(namesOf(pinned.mightFit), ElementsAre("q", "r", "s"));
    EXPECT_THAT(namesOf(pinned.recent), ElementsAre("a"));

    // A recent identifier with no suggestion in the list produces no row.
    EXPECT_THAT(WhereItGoes::groups({}, {}, {"/f/a"}).recent, IsEmpty());
}

// For b, a, b the first b fixes the position; keeping the later one would give a, b. The
// suggestions carry no reasons, so a recent folder needs no evidence to be listed.
TEST(SuggestionRulesGroups, RepeatedRecentIdentifierKeepsFirstPosition) {
    const std::vector<Suggestion> list = {suggestion(letterFolder("a"), 0.1),
                                          suggestion(letterFolder("b"), 0.1)};
    const auto groups = WhereItGoes::groups(list, {}, {"/f/b", "/f/a", "/f/b"});
    EXPECT_THAT(namesOf(groups.recent), ElementsAre("b", "a"));
}

// The text says where a folder lives. A folder that is itself the place is described by its
// parent, so /Users/u/Work/Projects gives Work. A folder below the place gets the place name and
// its display path without the last part, so Clients / Acme / Invoices gives Work / Clients /
// Acme.
TEST(SuggestionRulesLocation, MacLayout) {
    const PlatformLayout mac = PlatformLayout::forMac();
    const std::string home = "/Users/u";
    struct Case {
        IndexedFolder folder;
        std::optional<std::string> placeName;
        std::optional<std::string> placePath;
        const char* expected;
    };
    // The row with stray spaces checks that parts are trimmed and that a display path already
    // starting with the place name does not repeat it. In the last row the folder lies outside the
    // place path, yet the place name is still shown.
    const Case cases[] = {
        {folderRow("/Volumes/Backup", "Backup", "Backup"), std::nullopt, std::nullopt, "Drive"},
        {folderRow("/Users/u/Work", "Work", "Work"), "Work", "/Users/u/Work", "Home"},
        {folderRow("/Users/u/Library/CloudStorage/Dropbox", "Dropbox", "Dropbox"), "Dropbox",
         "/Users/u/Library/CloudStorage/Dropbox", "Top level"},
        {folderRow("/Users/u/Work/Projects", "Projects", "Projects"), "Projects",
         "/Users/u/Work/Projects", "Work"},
        {folderRow("/Users/u/Work/Clients/Acme/Invoices", "Invoices", "Clients / Acme / Invoices"),
         "Work", "/Users/u/Work", "Work / Clients / Acme"},
        {folderRow("/Users/u/Work/Clients/Acme", "Acme", " Work /Clients/ Acme "), "Work",
         "/Users/u/Work", "Work / Clients"},
        {folderRow("/Users/u/Taxes", "Taxes", "Taxes"), std::nullopt, std::nullopt, "Home"},
        {folderRow("/opt/Taxes", "Taxes", "Taxes"), std::nullopt, std::nullopt, "Top level"},
        {folderRow("/Users/u/Taxes", "Taxes", "Taxes"), "Documents", "/Users/u/Documents",
         "Documents"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder.path);
        EXPECT_EQ(WhereItGoes::location(c.folder, c.placeName, c.placePath, home, mac), c.expected);
    }
    // Home is standardised before the comparison.
    EXPECT_EQ(WhereItGoes::location(folderRow("/Users/u/Taxes", "Taxes", "Taxes"), std::nullopt,
                                    std::nullopt, "/Users/u/./x/../", mac),
              "Home");
}

// Removable drives can be mounted under /media/u or /run/media/u, and a folder directly below
// either is a Drive.
TEST(SuggestionRulesLocation, LinuxLayout) {
    const PlatformLayout layout = PlatformLayout::forLinux("u");
    EXPECT_EQ(WhereItGoes::location(folderRow("/media/u/Backup", "Backup", "Backup"), std::nullopt,
                                    std::nullopt, "/home/u", layout),
              "Drive");
    EXPECT_EQ(WhereItGoes::location(folderRow("/run/media/u/Stick", "Stick", "Stick"), std::nullopt,
                                    std::nullopt, "/home/u", layout),
              "Drive");
    EXPECT_EQ(WhereItGoes::location(folderRow("/home/u/CloudStorage/Dropbox", "Dropbox", "Dropbox"),
                                    "Dropbox", "/home/u/CloudStorage/Dropbox", "/home/u", layout),
              "Top level");
    // A place inside a cloud mount lives in that mount.
    EXPECT_EQ(WhereItGoes::location(folderRow("/home/u/CloudStorage/Dropbox/Work", "Work", "Work"),
                                    "Work", "/home/u/CloudStorage/Dropbox/Work", "/home/u", layout),
              "Dropbox");
    // The mount's name is shown with a space and without the part after the hyphen, followed by
    // the folders between mount and place. The home path ends in a slash here, which must not
    // change the result.
    EXPECT_EQ(WhereItGoes::location(
                  folderRow("/home/u/CloudStorage/GoogleDrive-ann/Clients/Acme", "Acme", "Acme"),
                  "Acme", "/home/u/CloudStorage/GoogleDrive-ann/Clients/Acme", "/home/u/", layout),
              "Google Drive / Clients");
}

TEST(SuggestionRulesShortReason, Phrases) {
    const IndexedFolder a = letterFolder("a");
    EXPECT_EQ(WhereItGoes::shortReason(suggestion(a, 0, {ReasonTexts::matches("Invoices")})),
              "\u201Cinvoices\u201D");
    // An empty term gives no phrase, so the next reason is used instead of a pair of empty quotes.
    EXPECT_EQ(WhereItGoes::shortReason(
                  suggestion(a, 0, {ReasonTexts::matches(""), "You file here often"})),
              "filed here often");
    EXPECT_EQ(WhereItGoes::shortReason(suggestion(a, 0, {"Shares words with what's in it"})),
              "shares words");
    EXPECT_EQ(WhereItGoes::shortReason(suggestion(a, 0, {ReasonTexts::youSaid("ACME Ltd")})),
              "\u201Cacme ltd\u201D");
    // No usable reason gives nullopt, not an empty string, so callers must check before showing
    // it.
    EXPECT_EQ(WhereItGoes::shortReason(suggestion(a, 0, {"Possible match"})), std::nullopt);
    EXPECT_EQ(WhereItGoes::shortReason(suggestion(a, 0, {})), std::nullopt);
}

TEST(SuggestionRulesSentence, Sentences) {
    const TimePoint now = fixedNow();
    IndexedFolder filed = letterFolder("a");
    // Thirty seconds is under the one minute limit of "just now". A set lastFiledAt lets the
    // sentence give the time in place of "Last used" or "Recent".
    filed.lastFiledAt = now - 30s;
    const IndexedFolder never = letterFolder("b");
    struct Case {
        IndexedFolder folder;
        std::vector<std::string> reasons;
        const char* sentence;
    };
    // Repeated reasons, and those that say the same about recency, collapse into one. Two parts
    // are joined by a comma and "and", three as a list. "A note" loses its capital after the first
    // part while "ID card" keeps its own, and a full stop that already ends the last part is not
    // doubled.
    const Case cases[] = {
        {filed,
         {"Last used", ReasonTexts::matches("Invoices")},
         "You filed here just now, and matches \u201CInvoices\u201D."},
        {filed, {"Recent", "Last used"}, "You filed here just now."},
        {never, {"Recent", "You filed here recently"}, "You filed here recently."},
        {never, {"Possible match", "Possible match"}, "Possible match."},
        {never, {}, ""},
        {never, {"Best fit.", "Chosen by Claude"}, "Best fit., and chosen by Claude."},
        {never, {"Chosen by Claude", "Ends here."}, "Chosen by Claude, and ends here."},
        {never,
         {"Possible match", "Shares words", "You file here often"},
         "Possible match, shares words, and you file here often."},
        {never, {"Possible match", "PDF2 copies"}, "Possible match, and pDF2 copies."},
        {never, {"Possible match", "ID card"}, "Possible match, and ID card."},
        {never, {"Possible match", "A note"}, "Possible match, and a note."},
        {never, {"Possible match", "Émile said"}, "Possible match, and émile said."},
        {never, {"Possible match", "1 thing"}, "Possible match, and 1 thing."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.reasons));
        EXPECT_EQ(WhereItGoes::reasonSentence(suggestion(c.folder, 0.3, c.reasons), now),
                  c.sentence);
    }
}

TEST(SuggestionRulesSentence, RelativeTimesInAustralianEnglish) {
    const TimePoint now = fixedNow();
    struct Case {
        std::chrono::seconds ago;
        const char* text;
    };
    // Units are rounded down: 2 h 10 min is 2 hours and 15 days is 2 weeks. A filing time 120 s in
    // the future counts as just now, and minutes start at exactly 60 s.
    const Case cases[] = {
        {-120s, "just now"},      {59s, "just now"},           {60s, "1 minute ago"},
        {5min, "5 minutes ago"},  {2h + 10min, "2 hours ago"}, {26h, "yesterday"},
        {3 * 24h, "3 days ago"},  {8 * 24h, "last week"},      {15 * 24h, "2 weeks ago"},
        {40 * 24h, "last month"}, {400 * 24h, "last year"},
        // Calendar arithmetic from 15 January 2027: 30 days back is 16 December (4 weeks and 2
        // days), 364 days back is 11 months and some days, 730 days back two years to the day.
        {30 * 24h, "4 weeks ago"}, {364 * 24h, "11 months ago"}, {730 * 24h, "2 years ago"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WhereItGoes::filedAgo(now - c.ago, now), c.text);
    }
    // A known filing time replaces the vague reason, so 26 hours turns "recently" into
    // "yesterday".
    IndexedFolder folder = letterFolder("a");
    folder.lastFiledAt = now - 26h;
    EXPECT_EQ(
        WhereItGoes::reasonSentence(suggestion(folder, 0.1, {"You filed here recently"}), now),
        "You filed here yesterday.");
}

}  // namespace
}  // namespace qv

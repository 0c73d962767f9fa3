#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "capture/FeatureExtractor.h"
#include "core/NonRegularFiles.h"
#include "core/TempTree.h"
#include "core/features_fixtures.h"
#include "platform/ContentType.h"
#include "platform/PreferredLanguages.h"
#include "support/Text.h"
#include "text/DateDetector.h"

namespace qv {
namespace {

using TestSupport::TempTree;
using Texts = std::vector<std::string>;

bool contains(const Texts& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Dates are taken at noon local time; the tests read them in a fixed zone and a fixed locale.
class Features : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        ::setenv("LANGUAGE", "en_GB", 1);
    }

    TempTree tree;
};

const std::vector<std::vector<std::string>> invoicePages = {
    {"INVOICE", "Harlow Print Solutions Ltd", "Invoice Date: 14 March 2024",
     "Bill To: Margaret Thornton", "Total Due 195.60"},
    {"Page two: payment by 13 April 2024 to Northern Counties Bank."},
    {"Page three is never read: ZEBRAFINCH"},
};

// --- kinds and content sniffing ---------------------------------------------------------------

TEST_F(Features, KindComesFromTheExtensionTableFirst) {
    const std::string pdfBytes = TestSupport::pdfWithPages({{"hello"}});
    const std::string file = tree.file("anything", pdfBytes);
    const std::pair<const char*, FileKind> table[] = {
        {"pdf", FileKind::pdf},
        {"heic", FileKind::image},
        {"webp", FileKind::image},
        {"docx", FileKind::document},
        {"pages", FileKind::document},
        {"csv", FileKind::spreadsheet},
        {"numbers", FileKind::spreadsheet},
        {"key", FileKind::presentation},
        {"yml", FileKind::text},
        {"log", FileKind::text},
        {"7z", FileKind::archive},
        {"dmg", FileKind::archive},
    };
    // The file holds a PDF, so any answer other than pdf for these came from the table.
    for (const auto& [extension, kind] : table) {
        EXPECT_EQ(FeatureExtractor::kind(extension, file), kind) << extension;
    }
}

TEST_F(Features, KindOutsideTheTableComesFromTheContent) {
    ASSERT_TRUE(TestSupport::renderTextPng(tree.path("picture"), "Hello", 72));
    const struct {
        std::string path;
        const char* extension;
        FileKind kind;
    } cases[] = {
        {tree.file("statement", TestSupport::pdfWithPages({{"hello"}})), "", FileKind::pdf},
        {tree.file("statement.dat", TestSupport::pdfWithPages({{"hello"}})), "dat", FileKind::pdf},
        {tree.path("picture"), "", FileKind::image},
        {tree.file("notes", "Shopping list\nmilk\n"), "", FileKind::text},
        {tree.file("empty", ""), "", FileKind::other},
        {tree.file("page.html", "<!DOCTYPE html><html><body>x</body></html>"), "html",
         FileKind::text},
        {tree.path("missing"), "", FileKind::other},
        {tree.folder("folder"), "", FileKind::other},
        // The table compares exactly: an upper-case extension is sniffed.
        {tree.file("notes.TXT", "plain words\n"), "TXT", FileKind::text},
        {tree.file("scan.PDF", TestSupport::pdfWithPages({{"hello"}})), "PDF", FileKind::pdf},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FeatureExtractor::kind(c.extension, c.path), c.kind) << c.path;
}

TEST_F(Features, PlainTextIsTheMimeDatabasesSubClassRelation) {
    const struct {
        const char* type;
        bool plain;
    } cases[] = {
        {"text/plain", true},
        {"text/x-python", true},
        {"text/csv", true},
        {"text/html", true},
        {"text/xml", true},
        {"message/rfc822", true},          // a mail, through its declared parent
        {"application/json", true},        // through application/javascript
        {"application/javascript", true},  // through application/ecmascript
        {"text/javascript", true},         // an alias of application/javascript
        {"application/xml", true},
        {"text/x-script.python", true},  // libmagic's own name: every text/* type counts
        {"application/pdf", false},
        {"image/png", false},
        {"application/zip", false},
        {"application/octet-stream", false},
        {"inode/x-empty", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContentType::conformsToPlainText(c.type), c.plain) << c.type;
}

// Files the table does not name, whose content is a kind of plain text, are read as text: their
// snippet holds their words.
TEST_F(Features, KindsOfPlainTextAreRead) {
    const struct {
        const char* name;
        const char* content;
        const char* word;
    } cases[] = {
        {"Re Secure key.eml",
         "From: Jef Feltman <jef@example.net>\nDate: Wed, 04 Sep 2002 15:10:47 -0700\n"
         "Subject: RE: Secure key\n\nThe tougher the lock the more bootleggers try.\n",
         "bootleggers"},
        {"page.html",
         "<!DOCTYPE html>\n<html><head><title>Quarterly harbour levy</title></head>"
         "<body><p>Harbour levy due</p></body></html>\n",
         "levy"},
        {"total.js",
         "function harbourTotal(items) {\n  return items.reduce((a, b) => a + b, 0);\n}\n"
         "module.exports = { harbourTotal };\n",
         "harbourTotal"},
        {"ledger", "client,amount,date\nHarbourside,12.50,2024-01-02\nBeta,7.25,2024-02-03\n",
         "Harbourside"},
        {"levy.data", "{\"invoice\": {\"client\": \"Harbourside\", \"items\": [1, 2, 3]}}\n",
         "Harbourside"},
    };
    for (const auto& c : cases) {
        const std::string file = tree.file(c.name, c.content);
        const FileFeatures read = FeatureExtractor::features(file, 2000);
        EXPECT_EQ(read.kind, FileKind::text) << c.name;
        EXPECT_NE(read.textSnippet.find(c.word), std::string::npos) << c.name;
    }
}

// --- PDF text ---------------------------------------------------------------------------------

TEST_F(Features, PdfTextReadsTheFirstTwoPagesNormalised) {
    const std::string file = tree.file("invoice.pdf", TestSupport::pdfWithPages(invoicePages));
    const std::string text = FeatureExtractor::pdfText(file, 2000);
    EXPECT_NE(text.find("INVOICE Harlow Print Solutions Ltd Invoice Date: 14 March 2024"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Page two: payment by 13 April 2024"), std::string::npos) << text;
    EXPECT_EQ(text.find("ZEBRAFINCH"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find("  "), std::string::npos);
}

TEST_F(Features, PdfTextStopsAfterAFirstPageThatFillsTheLimit) {
    const std::string file = tree.file("invoice.pdf", TestSupport::pdfWithPages(invoicePages));
    const std::string text = FeatureExtractor::pdfText(file, 20);
    EXPECT_EQ(text, "INVOICE Harlow Print");
}

TEST_F(Features, ScannedPdfWithoutTextLayerGivesNoText) {
    const std::string file =
        tree.file("scan.pdf", TestSupport::pdfWithPages({{"x"}, {"y"}}, false));
    EXPECT_EQ(FeatureExtractor::pdfText(file, 2000), "");
    EXPECT_EQ(FeatureExtractor::features(file, 2000).textSnippet, "");
}

TEST_F(Features, BrokenPdfsGiveEmptyOrPartialText) {
    const std::string whole = TestSupport::pdfWithPages(invoicePages);
    const std::string truncated = tree.file("truncated.pdf", whole.substr(0, whole.size() / 2));
    const std::string junk = tree.file("junk.pdf", "%PDF-1.7\n\x01\x02\x03 obj << /Kids [9 0 R");
    const std::string empty = tree.file("empty.pdf", "");
    const std::string png = tree.path("picture.pdf");
    ASSERT_TRUE(TestSupport::renderTextPng(png, "Hello", 72));

    // A truncated file may still give the text of what survived, nothing else.
    const std::string partial = FeatureExtractor::pdfText(truncated, 2000);
    EXPECT_EQ(partial.find("April"), std::string::npos) << partial;
    for (const std::string& file : {junk, empty, png}) {
        EXPECT_EQ(FeatureExtractor::pdfText(file, 2000), "") << file;
        const FileFeatures features = FeatureExtractor::features(file, 2000);
        EXPECT_EQ(features.kind, FileKind::pdf);
        EXPECT_EQ(features.textSnippet, "");
    }
}

TEST_F(Features, EncryptedPdfGivesNoTextButItsNameStillCounts) {
    const std::string plain = tree.file("plain.pdf", TestSupport::pdfWithPages(invoicePages));
    const std::string locked = tree.path("Locked Payslip.pdf");
    if (!TestSupport::encryptPdf(plain, locked)) GTEST_SKIP() << "Ghostscript cannot encrypt here";
    const FileFeatures features = FeatureExtractor::features(locked, 2000);
    EXPECT_EQ(features.textSnippet, "");
    EXPECT_EQ(features.tokens, (Texts{"locked", "payslip"}));
}

// --- plain text -------------------------------------------------------------------------------

TEST_F(Features, PlainTextReadsOnlyTheFirstFourBytesPerCharacter) {
    // 7996 spaces, then letters that straddle byte 8000.
    const std::string file = tree.file("long.txt", std::string(7996, ' ') + "abcdefgh");
    EXPECT_EQ(FeatureExtractor::plainText(file, 2000), "abcd");
    const std::string big = tree.file("big.txt", std::string(20000, 'w'));
    EXPECT_EQ(Text::graphemeCount(FeatureExtractor::features(big, 2000).textSnippet), 2000U);
}

TEST_F(Features, AnyLimitReadsAtMostTheWholeFile) {
    const std::string file = tree.file("short.txt", "Only a few words.");
    EXPECT_EQ(FeatureExtractor::plainText(file, SIZE_MAX), "Only a few words.");
    EXPECT_EQ(FeatureExtractor::plainText(file, SIZE_MAX / 2), "Only a few words.");
}

TEST_F(Features, PlainTextMarksACharacterCutAtTheLimit) {
    // maxChars 10 reads 40 bytes; the euro sign's three bytes start at byte 38.
    const std::string file = tree.file("cut.txt", "x" + std::string(37, ' ') + "\xE2\x82\xAC tail");
    EXPECT_EQ(FeatureExtractor::plainText(file, 10), "x \xEF\xBF\xBD");
    const std::string invalid = tree.file("latin1.txt", "caf\xE9 au lait");
    EXPECT_EQ(FeatureExtractor::plainText(invalid, 100), "caf\xEF\xBF\xBD au lait");
}

TEST_F(Features, UnreadableTextFilesGiveNoText) {
    const std::string junk = tree.file("junk.txt", std::string("\x7F"
                                                               "ELF\x02\x01\x01\x00\x00\x00 binary",
                                                               18));
    const std::string fifo = tree.path("pipe.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = tree.folder("folder.txt");
    for (const std::string& file : {junk, fifo, folder, tree.path("missing.txt")}) {
        // A named pipe must not block the reader waiting for a writer.
        EXPECT_EQ(FeatureExtractor::plainText(file, 2000), "") << file;
        EXPECT_EQ(FeatureExtractor::features(file, 2000).textSnippet, "") << file;
    }
}

TEST_F(Features, SpecialFilesNamedLikeDocumentsGiveOnlyTheirNames) {
    const std::string pipe = tree.path("Invoice pipe.pdf");
    const std::string endless = tree.path("Invoice zero.png");
    ASSERT_TRUE(TestSupport::makePipe(pipe) && TestSupport::makeEndlessLink(endless));
    for (const std::string& file : {pipe, endless}) {
        EXPECT_TRUE(TestSupport::returnsWithin(
            std::chrono::seconds(30),
            [file] {
                const FileFeatures features = FeatureExtractor::features(file, 2000);
                EXPECT_EQ(features.textSnippet, "");
                EXPECT_EQ(features.tokens.front(), "invoice");
                EXPECT_EQ(FeatureExtractor::imageTitle(file), std::nullopt);
            },
            {file}))
            << file;
    }
}

// --- source domain ----------------------------------------------------------------------------

TEST_F(Features, SourceDomainComesFromTheOriginAttribute) {
    const struct {
        const char* address;
        std::optional<std::string> domain;
    } cases[] = {
        {"https://WWW.Example.COM/files/a.pdf", "example.com"},
        {"http://user:secret@files.example.org:8080/x?y#z", "files.example.org"},
        {"https://bank.example.co.uk", "bank.example.co.uk"},
        {"http://[::1]:8080/local", "[::1]"},
        {"https://example.net/report.pdf\n", "example.net"},
        {"ftp://example.com/a.pdf", std::nullopt},
        {"HTTPS://example.com/", std::nullopt},  // the test for "http" is case-sensitive
        {"http//example.com", std::nullopt},
        {"https://", std::nullopt},
        {"https:///path", std::nullopt},
        {"https://exa mple.com/", std::nullopt},
        {"https://example.com:port/", std::nullopt},
    };
    for (const auto& c : cases) {
        const std::string file = tree.file("download.pdf", "x");
        if (!TestSupport::setOrigin(file, c.address)) GTEST_SKIP() << "no user attributes here";
        EXPECT_EQ(FeatureExtractor::sourceDomain(file), c.domain) << c.address;
    }
    EXPECT_EQ(FeatureExtractor::sourceDomain(tree.file("plain.pdf", "x")), std::nullopt);
    EXPECT_EQ(FeatureExtractor::sourceDomain(tree.path("missing.pdf")), std::nullopt);
}

// --- the whole record -------------------------------------------------------------------------

TEST_F(Features, FeaturesOfADownloadedPdfWithAnUpperCaseExtension) {
    const std::string file =
        tree.file("Invoice_March2024.PDF", TestSupport::pdfWithPages(invoicePages));
    if (!TestSupport::setOrigin(file, "https://www.harlowprint.co.uk/invoices/20417")) GTEST_SKIP();
    const FileFeatures features = FeatureExtractor::features(file, 2000);
    EXPECT_EQ(features.path, file);
    EXPECT_EQ(features.filename, "Invoice_March2024.PDF");
    EXPECT_EQ(features.ext, "pdf");
    EXPECT_EQ(features.kind, FileKind::pdf);
    EXPECT_EQ(features.sourceDomain, "harlowprint.co.uk");
    EXPECT_TRUE(features.textSnippet.starts_with("INVOICE Harlow Print Solutions Ltd"))
        << features.textSnippet;
    // Tokens: the name's words first, then the text's, then the domain's.
    ASSERT_GE(features.tokens.size(), 4U);
    EXPECT_EQ((Texts{features.tokens.begin(), features.tokens.begin() + 4}),
              (Texts{"invoice", "march", "2024", "harlow"}));
    EXPECT_TRUE(contains(features.tokens, "harlowprint"));
    EXPECT_TRUE(contains(features.entities, "Harlow Print Solutions Ltd"));
    EXPECT_TRUE(contains(features.entities, "Margaret Thornton"));
    EXPECT_TRUE(contains(features.entities, "Northern Counties Bank"));
    EXPECT_FALSE(contains(features.entities, "INVOICE"));
    EXPECT_EQ(features.detectedDates, (Texts{"2024-03-14T12:00:00Z", "2024-04-13T12:00:00Z"}));
}

TEST_F(Features, UnreadKindsTakeEverythingFromNameAndDomain) {
    // The name's words lose their punctuation, so "2024-05-01" would be no date there.
    const std::string file = tree.file("Contract_Okafor_1 May 2024.docx", "PK\x03\x04 not really");
    if (!TestSupport::setOrigin(file, "https://www.harlowprint.co.uk/x")) GTEST_SKIP();
    const FileFeatures features = FeatureExtractor::features(file, 2000);
    EXPECT_EQ(features.kind, FileKind::document);
    EXPECT_EQ(features.textSnippet, "");
    EXPECT_EQ(features.tokens,
              (Texts{"contract", "okafor", "may", "2024", "harlowprint", "co", "uk"}));
    EXPECT_EQ(features.entities, (Texts{"Okafor"}));
    EXPECT_EQ(features.detectedDates, (Texts{"2024-05-01T12:00:00Z"}));
}

TEST_F(Features, NothingAtAllGivesAnEmptyRecord) {
    const std::string file = tree.file(".pdf", "");
    const FileFeatures features = FeatureExtractor::features(file, 2000);
    EXPECT_EQ(features.filename, ".pdf");
    EXPECT_TRUE(features.tokens.empty());
    EXPECT_TRUE(features.entities.empty());
    EXPECT_TRUE(features.detectedDates.empty());
    EXPECT_EQ(features.sourceDomain, std::nullopt);
}

// --- names and dates in the combined text -------------------------------------------------

TEST_F(Features, EntitiesAreDistinctIgnoringCaseAndAtMostTwelve) {
    EXPECT_EQ(FeatureExtractor::namedEntities("Met Okafor. Then OKAFOR came. Later okafor left."),
              (Texts{"Okafor"}));
    EXPECT_EQ(FeatureExtractor::namedEntities(""), Texts{});
    std::string many;
    const char* surnames[] = {"Okafor",   "Lindqvist", "Nakamura", "Castellanos", "Brzezinski",
                              "Oyelaran", "Haugland",  "Vasquez",  "Tkachenko",   "Abernethy",
                              "Mbeki",    "Szabo",     "Quaresma", "Dunleavy"};
    for (const char* surname : surnames) many += std::string("We paid ") + surname + ". ";
    const Texts entities = FeatureExtractor::namedEntities(many);
    ASSERT_EQ(entities.size(), 12U);
    EXPECT_EQ(entities.front(), "Okafor");
    EXPECT_EQ(entities.back(), "Szabo");
}

TEST_F(Features, DatesAreTheFirstFiveAsUtcTimes) {
    const std::string text =
        "Issued 2024-01-02, due 03/02/2024, paid 4 Mar 2024 at 14:30, "
        "booked April 5th, 2024 2:15 pm, moved 06.05.24, cancelled 7 June 2024.";
    EXPECT_EQ(FeatureExtractor::detectedDates(text),
              (Texts{"2024-01-02T12:00:00Z", "2024-02-03T12:00:00Z", "2024-03-04T14:30:00Z",
                     "2024-04-05T14:15:00Z", "2024-05-06T12:00:00Z"}));
    // Equal dates are kept.
    EXPECT_EQ(FeatureExtractor::detectedDates("1 May 2024 and 01/05/2024").size(), 2U);
}

TEST_F(Features, DatesFollowTheLocalZoneAndTheUsersNumericOrder) {
    // A zone 13 hours ahead of UTC, spelt out so that no time-zone database is needed: noon
    // there is 23:00 of the day before in UTC.
    ::setenv("TZ", "XST-13", 1);
    ::tzset();
    ::setenv("LANGUAGE", "en_US", 1);
    EXPECT_EQ(FeatureExtractor::detectedDates("Due 03/02/2024"), (Texts{"2024-03-01T23:00:00Z"}));
    EXPECT_EQ(FeatureExtractor::detectedDates("Due 13/02/2024"), (Texts{"2024-02-12T23:00:00Z"}));
}

TEST_F(Features, DateDetectorReadsOnlyRealDates) {
    const auto days = [](std::string_view text,
                         NumericDateOrder order = NumericDateOrder::dayFirst) {
        Texts found;
        for (const DetectedDate& d : DateDetector::detect(text, order, 10)) {
            found.push_back(
                std::to_string(d.year) + "-" + std::to_string(d.month) + "-" +
                std::to_string(d.day) +
                (d.hasTime ? " " + std::to_string(d.hour) + ":" + std::to_string(d.minute) : ""));
        }
        return found;
    };
    EXPECT_EQ(days("29.02.2024 and 29.02.2023 and 31/04/2024 and 2024-13-01"),
              (Texts{"2024-2-29"}));
    EXPECT_EQ(days("Sort Code 40-12-76, tel 0113 496 0321, year 2024/25, v1.2.3"), Texts{});
    EXPECT_EQ(days("15 Sept 2024, 1st of March 1999, Dec. 24, 2023"),
              (Texts{"2024-9-15", "1999-3-1", "2023-12-24"}));
    EXPECT_EQ(days("on 03/04/05"), (Texts{"2005-4-3"}));
    EXPECT_EQ(days("on 03/04/05", NumericDateOrder::monthFirst), (Texts{"2005-3-4"}));
    EXPECT_EQ(days("on 03/04/85"), (Texts{"1985-4-3"}));
    EXPECT_EQ(days("2024-06-01 23:59:59 and 2 June 2024 at 12:30 am and 3 June 2024 25:00"),
              (Texts{"2024-6-1 23:59", "2024-6-2 0:30", "2024-6-3"}));
    EXPECT_EQ(days("12.06.2024.5"), Texts{});
    EXPECT_EQ(
        DateDetector::detect("1 May 2024 2 May 2024 3 May 2024", NumericDateOrder::dayFirst, 2)
            .size(),
        2U);
}

// A text file of dots or spaces must not exhaust the reading thread's stack: the detector runs
// here on a thread with a small stack over runs far longer than any separator of a date.
TEST_F(Features, LongSeparatorRunsNeitherCrashNorHideLaterDates) {
    struct Run {
        std::string text;
        std::vector<DetectedDate> dates;
    } run;
    run.text = "1" + std::string(100'000, '.') + "May 2024, " + std::string(100'000, ' ') +
               "then 3 May 2024 " + std::string(50'000, '-') + " 4 May 2024";
    pthread_attr_t attributes;
    ASSERT_EQ(::pthread_attr_init(&attributes), 0);
    ASSERT_EQ(::pthread_attr_setstacksize(&attributes, 256 * 1024), 0);
    pthread_t thread;
    const auto body = [](void* argument) -> void* {
        auto* state = static_cast<Run*>(argument);
        state->dates = DateDetector::detect(state->text, NumericDateOrder::dayFirst, 5);
        return nullptr;
    };
    ASSERT_EQ(::pthread_create(&thread, &attributes, body, &run), 0);
    ASSERT_EQ(::pthread_join(thread, nullptr), 0);
    ::pthread_attr_destroy(&attributes);
    EXPECT_EQ(run.dates, (std::vector<DetectedDate>{{2024, 5, 3}, {2024, 5, 4}}));
}

// --- names made from image titles --------------------------------------------------------------

TEST_F(Features, SanitizedFilenameRules) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"Annual Report 2024", "Annual Report 2024"},
        {"  Q3: Results / Draft?  ", "Q3 Results Draft"},
        {"..--__Menu__--..", "Menu"},
        {"a\tb\nc\rd", "a b c d"},
        {"Menu\xC2\xA0\xE2\x80\x83"
         "Card",
         "Menu Card"},  // no-break and em spaces
        {"Menu\xE2\x80\xA8"
         "Card",
         "Menu\xE2\x80\xA8"
         "Card"},  // a line separator stays
        {"Résumé", "Résumé"},
        {"abc", std::nullopt},                 // 3 characters
        {"2024 0612", std::nullopt},           // no letter
        {"Smith, John", std::nullopt},         // a comma
        {std::string(51, 'x'), std::nullopt},  // too long is refused, not cut
        {std::string(50, 'x'), std::string(50, 'x')},
        {"  " + std::string(50, 'x') + " - ", std::string(50, 'x')},
        {"<<>>**", std::nullopt},
    };
    for (const auto& [input, expected] : cases) {
        EXPECT_EQ(FeatureExtractor::sanitizedFilename(input), expected) << input;
    }
}

TEST_F(Features, TitleIsTheTallestLinesFromTheTop) {
    // Large title above two lines of at least 85 % of its height: all three, top first.
    EXPECT_EQ(
        FeatureExtractor::titleFromLines(
            {{"Spring", 0.09, 0.70}, {"Garden Party", 0.10, 0.85}, {"Invitation", 0.086, 0.60}}),
        "Garden Party Spring Invitation");
    // Lower lines are left out wherever they stand; of more than 3 tall lines the top 3 count.
    EXPECT_EQ(FeatureExtractor::titleFromLines({{"small print", 0.02, 0.95},
                                                {"One", 0.10, 0.9},
                                                {"Two", 0.10, 0.8},
                                                {"Three", 0.10, 0.7},
                                                {"Four", 0.10, 0.6}}),
              "One Two Three");
    // Equal positions keep the recogniser's order; lines of 2 characters are no title lines.
    EXPECT_EQ(FeatureExtractor::titleFromLines(
                  {{"Beta", 0.1, 0.5}, {"Alpha", 0.1, 0.5}, {"XL", 0.5, 0.9}}),
              "Beta Alpha");
    EXPECT_EQ(FeatureExtractor::titleFromLines({{"ab", 0.1, 0.5}, {" c ", 0.1, 0.4}}),
              std::nullopt);
    EXPECT_EQ(FeatureExtractor::titleFromLines({{"Smith, John", 0.1, 0.5}}), std::nullopt);
    EXPECT_EQ(
        FeatureExtractor::titleFromLines({{"A very long heading line of the poster", 0.1, 0.9},
                                          {"with a second tall line below it", 0.1, 0.8}}),
        std::nullopt);
    EXPECT_EQ(FeatureExtractor::titleFromLines({{"2024 06 12", 0.1, 0.5}}), std::nullopt);
}

TEST_F(Features, RecognitionLanguagesFollowTheUsersPreferences) {
    EXPECT_EQ(FeatureExtractor::chooseOcrLanguages({"en-US", "en-GB", "de-DE"}, {"en-AU", "de"}),
              (Texts{"en-US", "de-DE"}));
    EXPECT_EQ(FeatureExtractor::chooseOcrLanguages({"de", "en", "fr"}, {"fr-CH"}),
              (Texts{"fr", "en"}));
    EXPECT_EQ(FeatureExtractor::chooseOcrLanguages({"de", "fr"}, {"it"}), (Texts{"en-US"}));
    EXPECT_EQ(FeatureExtractor::chooseOcrLanguages({}, {"en-GB"}), (Texts{"en-US"}));
    EXPECT_EQ(FeatureExtractor::chooseOcrLanguages({"en", "de"}, {"de-AT", "de-DE"}),
              (Texts{"de", "en"}));
    EXPECT_FALSE(FeatureExtractor::ocrLanguages().empty());
}

TEST_F(Features, LocaleNamesBecomeLanguageCodes) {
    EXPECT_EQ(PreferredLanguages::codeOfLocale("en_AU.UTF-8"), "en-AU");
    EXPECT_EQ(PreferredLanguages::codeOfLocale("de_DE@euro"), "de-DE");
    EXPECT_EQ(PreferredLanguages::codeOfLocale("fr"), "fr");
    EXPECT_EQ(PreferredLanguages::codeOfLocale("C.UTF-8"), "");
    EXPECT_EQ(PreferredLanguages::codeOfLocale("POSIX"), "");
    ::setenv("LANGUAGE", "en_AU:de", 1);
    EXPECT_EQ(PreferredLanguages::current().front(), "en-AU");
    EXPECT_EQ(PreferredLanguages::current().at(1), "de");
}

}  // namespace
}  // namespace qv

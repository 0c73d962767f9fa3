#include "text/Tokenizer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qv {
namespace {

using Words = std::vector<std::string>;

struct TokenizerCase {
    const char* text;
    Words words;
    Words tokens;
};

TEST(Tokenizer, SplitsAndTokenizesTheEdgeCases) {
    const TokenizerCase cases[] = {
        {"", {}, {}},
        {"  .,;-_ !? ", {}, {}},
        {"\xF0\x9F\x98\x80 \xF0\x9F\x93\x84", {}, {}},  // emoji only
        {"TaxReturn2023_final.pdf",
         {"Tax", "Return", "2023", "final", "pdf"},
         {"tax", "return", "2023"}},
        {"PDFReport", {"PDFReport"}, {"pdfreport"}},
        {"myPDF", {"my", "PDF"}, {"my"}},  // pdf is a stop word
        {"iPhone12Pro", {"i", "Phone", "12", "Pro"}, {"phone", "12", "pro"}},
        {"don't", {"don", "t"}, {"don"}},
        {"O'Brien", {"O", "Brien"}, {"brien"}},
        {"report v2", {"report", "v", "2"}, {"report"}},
        {"1,234.56", {"1", "234", "56"}, {"234", "56"}},
        {"Stra\xC3\x9F"
         "e-\xC3\x9C"
         "bersicht",
         {"Stra\xC3\x9F"
          "e",
          "\xC3\x9C"
          "bersicht"},
         {"stra\xC3\x9F"
          "e",
          "\xC3\xBC"
          "bersicht"}},
        // decomposed Ü (U + combining diaeresis) stays inside its word
        {"U\xCC\x88"
         "bersicht",
         {"U\xCC\x88"
          "bersicht"},
         {"u\xCC\x88"
          "bersicht"}},
        // Greek and Cyrillic camel case
        {"\xCE\xB1\xCE\xB2\xCE\x93\xCE\xB4",
         {"\xCE\xB1\xCE\xB2", "\xCE\x93\xCE\xB4"},
         {"\xCE\xB1\xCE\xB2", "\xCE\xB3\xCE\xB4"}},
        {"\xD0\xB4\xD0\xBE\xD0\x9C\xD0\xB8\xD1\x80",
         {"\xD0\xB4\xD0\xBE", "\xD0\x9C\xD0\xB8\xD1\x80"},
         {"\xD0\xB4\xD0\xBE", "\xD0\xBC\xD0\xB8\xD1\x80"}},
        {"x\xC2\xB2", {"x", "\xC2\xB2"}, {}},  // superscript two is a number
        {"\xC2\xBD"
         "cup",
         {"\xC2\xBD", "cup"},
         {"cup"}},  // a fraction is a number
        {"\xE6\x9D\xB1\xE4\xBA\xAC"
         "2024",
         {"\xE6\x9D\xB1\xE4\xBA\xAC", "2024"},
         {"\xE6\x9D\xB1\xE4\xBA\xAC", "2024"}},
        {"Invoice invoice INVOICE", {"Invoice", "invoice", "INVOICE"}, {"invoice"}},
        {"FINAL FINAL", {"FINAL", "FINAL"}, {}},
        {"a 7 x ab 12", {"a", "7", "x", "ab", "12"}, {"ab", "12"}},
        {"The Copy of Untitled Scanned IMG",
         {"The", "Copy", "of", "Untitled", "Scanned", "IMG"},
         {}},
        {"line1\r\nline2", {"line", "1", "line", "2"}, {"line"}},
        // A Roman numeral sign is a letter and a number: it breaks against letters on both sides.
        {"Chapter\xE2\x85\xA1", {"Chapter", "\xE2\x85\xA1"}, {"chapter"}},
        {"\xE2\x85\xAB"
         "x",
         {"\xE2\x85\xAB", "x"},
         {}},
        // Alef with a combining ypogegrammeni: unchanged by lower-case mapping but changed by
        // upper-case mapping, so the character is lower-case, and the capital after it breaks.
        {"\xD7\x90\xCD\x85"
         "Bc",
         {"\xD7\x90\xCD\x85", "Bc"},
         {"bc"}},
        // A title-case letter is neither lower- nor upper-case, so it breaks nothing.
        {"a\xC7\x85"
         "b",
         {"a\xC7\x85"
          "b"},
         {"a\xC7\x86"
          "b"}},
        // The same token composed and decomposed is kept once, in its first spelling.
        {"Caf\xC3\xA9 cafe\xCC\x81", {"Caf\xC3\xA9", "cafe\xCC\x81"}, {"caf\xC3\xA9"}},
        // Bytes that are not UTF-8 belong to no word.
        {"ab\xFF"
         "cd",
         {"ab", "cd"},
         {"ab", "cd"}},
    };
    for (const TokenizerCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Tokenizer::split(c.text), c.words);
        EXPECT_EQ(Tokenizer::tokens(c.text), c.tokens);
    }
}

TEST(Tokenizer, RunsKeepCaseChangesAndDigitsTogether) {
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {"InvoiceMarch2024.pdf", {"InvoiceMarch2024", "pdf"}},
        {"Caf\xC3\xA9-tax  x\xC2\xB2", {"Caf\xC3\xA9", "tax", "x\xC2\xB2"}},
        {"U\xCC\x88"
         "ber \xF0\x9F\x98\x80 ab\xFF"
         "cd",
         {"U\xCC\x88"
          "ber",
          "ab", "cd"}},
    };
    for (const auto& [text, runs] : cases) {
        std::vector<std::string> seen;
        Tokenizer::forEachRun(text, [&](std::string_view run) { seen.emplace_back(run); });
        EXPECT_EQ(seen, runs) << text;
    }
}

TEST(Tokenizer, HumanizeJoinsWordsWithSingleSpaces) {
    EXPECT_EQ(Tokenizer::humanize("TaxReturn2023_final.pdf"), "Tax Return 2023 final pdf");
    EXPECT_EQ(Tokenizer::humanize("  --  "), "");
    EXPECT_EQ(Tokenizer::humanize("a__b"), "a b");
}

TEST(Tokenizer, StopwordsAreTheFixedSet) {
    const auto& stops = Tokenizer::stopwords();
    EXPECT_EQ(stops.size(), 23u);
    for (const char* word : {"the", "untitled", "scanned", "img", "v1", "v2", "version"}) {
        EXPECT_TRUE(stops.contains(word)) << word;
    }
    EXPECT_FALSE(stops.contains("invoice"));
}

}  // namespace
}  // namespace qv

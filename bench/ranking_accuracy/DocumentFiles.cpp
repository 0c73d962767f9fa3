/*
 * Turns a benchmark document into a file on disk. A document with an original is copied, and its
 * format is then ignored. Otherwise a PDF is built by reducing the text to ASCII, wrapping it into
 * lines and grouping those into pages, while other formats get the text unchanged. The reduction
 * must precede the wrapping, which counts bytes and so relies on one byte per character.
 */
#include "ranking_accuracy/DocumentFiles.h"

#include <filesystem>
#include <string_view>
#include <vector>

#include "core/features_fixtures.h"
#include "support/CodePoints.h"

namespace qv::Accuracy {
namespace {

constexpr std::size_t kLineChars = 90;
constexpr std::size_t kPageLines = 50;
constexpr std::size_t kPages = 3;

// The text in the ASCII the PDF's standard font shows: typographic marks become their plain
// forms, tabs spaces, and other characters outside ASCII are left out.
std::string plainAscii(std::string_view text) {
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        const Text::CodePoint point = Text::codePointAt(text, at);
        at = point.end;
        const UChar32 c = point.value;
        if (c == '\t')
            out += ' ';
        else if (c == '\n' || (c >= 0x20 && c < 0x7f))
            out += static_cast<char>(c);
        else if (c == 0x2018 || c == 0x2019)
            out += '\'';
        else if (c == 0x201C || c == 0x201D)
            out += '"';
        else if (c == 0x2013 || c == 0x2014)
            out += '-';
        else if (c == 0xA0)
            out += ' ';
    }
    return out;
}

// The text's lines wrapped at word boundaries, grouped into pages.
std::vector<std::vector<std::string>> pagesOf(const std::string& text) {
    // Starting with one page keeps `back()` valid; empty text yields one page with a single blank
    // line.
    std::vector<std::vector<std::string>> pages(1);
    const auto emit = [&](std::string line) {
        if (pages.back().size() == kPageLines) pages.emplace_back();
        pages.back().push_back(std::move(line));
    };
    std::size_t start = 0;
    // The limit is checked between paragraphs, so a long one can run past it; the resize at the
    // end drops the surplus pages.
    while (start <= text.size() && pages.size() <= kPages) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string_view paragraph(text.data() + start, end - start);
        // The body runs at least once, so an empty line in the text stays a blank line on the
        // page.
        do {
            std::size_t cut = paragraph.size();
            if (cut > kLineChars) {
                // A space at index 90 still allows a full line of 90 characters before it. With no
                // space to break at, or only a leading one, the line is cut at 90, so each pass
                // consumes text.
                cut = paragraph.rfind(' ', kLineChars);
                if (cut == std::string_view::npos || cut == 0) cut = kLineChars;
            }
            emit(std::string(paragraph.substr(0, cut)));
            paragraph.remove_prefix(cut);
            while (!paragraph.empty() && paragraph.front() == ' ') paragraph.remove_prefix(1);
        } while (!paragraph.empty());
        start = end + 1;
    }
    if (pages.size() > kPages) pages.resize(kPages);
    return pages;
}

}  // namespace

bool writeDocument(const std::string& path, const Document& document, const std::string& format) {
    if (!document.original.empty()) {
        // With an error code the copy reports failure through the return value instead of
        // throwing.
        std::error_code failed;
        std::filesystem::copy_file(document.original, path,
                                   std::filesystem::copy_options::overwrite_existing, failed);
        return !failed;
    }
    if (format == "pdf")
        return TestSupport::writeFile(path, TestSupport::pdfWithPages(pagesOf(plainAscii(document.text))));
    return TestSupport::writeFile(path, document.text);
}

}  // namespace qv::Accuracy

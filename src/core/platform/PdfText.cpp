#include "platform/PdfText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string_view>

#include "platform/FileChecks.h"

namespace qv {

namespace {

// Poppler reports every damaged object of a broken download on standard error; those reports
// help nobody here, the caller only learns that there is less text.
void silencePoppler() {
    static std::once_flag once;
    std::call_once(
        once, [] { poppler::set_debug_error_function([](const std::string&, void*) {}, nullptr); });
}

// One page showing one letter, without a cross-reference table (poppler rebuilds it).
constexpr std::string_view oneLetterDocument =
    "%PDF-1.4\n"
    "1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
    "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
    "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 10 10]/Contents 4 0 R"
    "/Resources<</Font<</F 5 0 R>>>>>>endobj\n"
    "4 0 obj<</Length 21>>stream\nBT /F 1 Tf (a) Tj ET\nendstream endobj\n"
    "5 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>endobj\n"
    "trailer<</Root 1 0 R>>\n%%EOF\n";

}  // namespace

void PdfDocument::prepareLibrary() {
    silencePoppler();
    // poppler builds its tables while any document is open and drops them when the last one
    // closes: this one stays open for the life of the process.
    static const PdfDocument* const prepared = [] {
        std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
            oneLetterDocument.data(), static_cast<int>(oneLetterDocument.size())));
        return document ? new PdfDocument(std::move(document)) : nullptr;
    }();
    if (prepared != nullptr) prepared->pageText(0);
}

PdfDocument::PdfDocument(std::unique_ptr<poppler::document> document)
    : document_(std::move(document)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::optional<PdfDocument> PdfDocument::open(const std::string& path) {
    if (!FileChecks::isRegularFile(path)) return std::nullopt;
    silencePoppler();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document || document->is_locked()) return std::nullopt;
    return PdfDocument(std::move(document));
}

int PdfDocument::pageCount() const {
    return document_->pages();
}

std::optional<double> PdfDocument::longestPageSide() const {
    std::optional<double> longest;
    for (int index = 0; index < pageCount(); ++index) {
        const std::unique_ptr<poppler::page> page(document_->create_page(index));
        if (!page) continue;
        const poppler::rectf box = page->page_rect(poppler::media_box);
        longest = std::max({longest.value_or(0.0), std::abs(box.width()), std::abs(box.height())});
    }
    return longest;
}

std::optional<std::string> PdfDocument::pageText(int index) const {
    if (index < 0 || index >= pageCount()) return std::nullopt;
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return std::nullopt;
    const poppler::byte_array utf8 = page->text().to_utf8();
    if (utf8.empty()) return std::nullopt;
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace qv

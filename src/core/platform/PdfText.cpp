#include "platform/PdfText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <mutex>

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

}  // namespace

PdfDocument::PdfDocument(std::unique_ptr<poppler::document> document)
    : document_(std::move(document)) {}
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::optional<PdfDocument> PdfDocument::open(const std::string& path) {
    if (!fileChecks::isRegularFile(path)) return std::nullopt;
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

/*
 * Opens PDFs through poppler and gives their page count, sizes, text and pictures. `open` lets
 * through only an unlocked document that loaded, which the other methods then use without checking
 * it again; each creates the page it needs for that one call. Page indexes start at 0, and a page
 * that cannot be made gives no result or is passed over. `prepareLibrary` sends a tiny built-in
 * document through the same text and drawing methods to warm poppler up.
 */
#include "platform/PdfText.h"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>

#include "platform/FileChecks.h"

namespace qv {

namespace {

// Poppler reports every damaged object of a broken download on standard error; those reports
// help nobody here, the caller only learns that there is less text.
void silencePoppler() {
    // The error function is set for the whole process, so it is set once; threads arriving
    // meanwhile wait until it is in place before they load anything.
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
        // Poppler reads from these bytes without copying them, so they must outlive the document;
        // the constant lasts as long as the process.
        std::unique_ptr<poppler::document> document(poppler::document::load_from_raw_data(
            oneLetterDocument.data(), static_cast<int>(oneLetterDocument.size())));
        // Held by a plain pointer that is never deleted, so no destructor closes it at exit. When
        // loading fails the null is kept too, and later calls do not try again.
        return document ? new PdfDocument(std::move(document)) : nullptr;
    }();
    if (prepared == nullptr) return;
    prepared->pageText(0);
    // One call for text and one for drawing, since they use different parts of poppler. The 10 by
    // 10 point page fits one pixel at 7.2 dots per inch; the results are dropped.
    prepared->renderPage(0, 1, 1);
}

PdfDocument::PdfDocument(std::unique_ptr<poppler::document> document)
    : document_(std::move(document)) {}
// Defaulted here, where poppler's document type is complete, as destroying the document needs. A
// moved-from object has no document and must not be asked for pages.
PdfDocument::PdfDocument(PdfDocument&&) noexcept = default;
PdfDocument& PdfDocument::operator=(PdfDocument&&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::optional<PdfDocument> PdfDocument::open(const std::string& path) {
    if (!FileChecks::isRegularFile(path)) return std::nullopt;
    silencePoppler();
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    // A locked document still needs a password, so it is refused here rather than by every page
    // method.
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
        // A box may have its corners in reverse order, which makes a side negative, hence the
        // absolute values. Rotation does not matter, as both sides are compared: a page of 595 by
        // 842 points gives 842. The result stays absent when no page could be made.
        longest = std::max({longest.value_or(0.0), std::abs(box.width()), std::abs(box.height())});
    }
    return longest;
}

std::optional<std::string> PdfDocument::pageText(int index) const {
    if (index < 0 || index >= pageCount()) return std::nullopt;
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return std::nullopt;
    const poppler::byte_array utf8 = page->text().to_utf8();
    // A page without text and a page that failed to give any look the same to the caller.
    if (utf8.empty()) return std::nullopt;
    return std::string(utf8.begin(), utf8.end());
}

std::optional<RgbaImage> PdfDocument::renderPage(int index, int maxWidth, int maxHeight) const {
    if (index < 0 || index >= pageCount() || maxWidth <= 0 || maxHeight <= 0) return std::nullopt;
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) return std::nullopt;
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    double width = std::abs(box.width());
    double height = std::abs(box.height());
    const poppler::page::orientation_enum orientation = page->orientation();
    // The crop box is measured before rotation, but the page is drawn rotated. Without the swap a
    // sideways page would be scaled and cut by the wrong sides.
    if (orientation == poppler::page::landscape || orientation == poppler::page::seascape) {
        std::swap(width, height);
    }
    // Written as a negation so that a NaN side is refused too; it also keeps the divisions below
    // away from zero.
    if (!(width >= 1.0 && height >= 1.0)) return std::nullopt;
    constexpr double pointsPerInch = 72.0;
    // The tighter side sets the scale: 595 by 842 points into 400 by 400 pixels gives 400 / 842,
    // about 34.2 dots per inch, and a slice of 283 by 400. A page smaller than the bounds is
    // enlarged.
    const double dotsPerInch = pointsPerInch * std::min(maxWidth / width, maxHeight / height);
    // Only the slice that fits is drawn: rounding must not make the picture a pixel too large.
    const int sliceWidth =
        std::clamp(static_cast<int>(std::lround(width * dotsPerInch / pointsPerInch)), 1, maxWidth);
    // The lower bound of 1 serves very long pages: 1000 by 2 points into 100 by 100 pixels would
    // round to a height of 0.
    const int sliceHeight = std::clamp(
        static_cast<int>(std::lround(height * dotsPerInch / pointsPerInch)), 1, maxHeight);
    poppler::page_renderer renderer;
    renderer.set_render_hints(poppler::page_renderer::antialiasing |
                              poppler::page_renderer::text_antialiasing);
    renderer.set_image_format(poppler::image::format_argb32);
    const poppler::image drawn =
        renderer.render_page(page.get(), dotsPerInch, dotsPerInch, 0, 0, sliceWidth, sliceHeight);
    // The copy below reads four bytes per pixel, so another format must not get that far.
    if (!drawn.is_valid() || drawn.format() != poppler::image::format_argb32) return std::nullopt;
    RgbaImage rgba;
    rgba.width = drawn.width();
    rgba.height = drawn.height();
    if (rgba.width <= 0 || rgba.height <= 0 || rgba.width > maxWidth || rgba.height > maxHeight) {
        return std::nullopt;
    }
    rgba.pixels.reserve(static_cast<std::size_t>(rgba.width) *
                        static_cast<std::size_t>(rgba.height) * 4);
    for (int row = 0; row < rgba.height; ++row) {
        // Rows are found by the image's own stride, which may be larger than four bytes times the
        // width.
        const char* line =
            drawn.const_data() + static_cast<std::ptrdiff_t>(row) * drawn.bytes_per_row();
        // Drawn on opaque white paper: every pixel is opaque, so premultiplied is straight.
        for (int column = 0; column < rgba.width; ++column) {
            std::uint32_t argb = 0;
            // The pixel is one 32-bit number in the machine's byte order, so the shifts pick the
            // channels on any machine: 0xFF336699 is stored as 33, 66, 99, FF. `memcpy` avoids an
            // unaligned read through a cast pointer.
            std::memcpy(&argb, line + static_cast<std::ptrdiff_t>(column) * 4, sizeof argb);
            rgba.pixels.push_back(static_cast<std::uint8_t>(argb >> 16));
            rgba.pixels.push_back(static_cast<std::uint8_t>(argb >> 8));
            rgba.pixels.push_back(static_cast<std::uint8_t>(argb));
            rgba.pixels.push_back(static_cast<std::uint8_t>(argb >> 24));
        }
    }
    return rgba;
}

}  // namespace qv

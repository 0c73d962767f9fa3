#pragma once
// The text layer, the sizes and the pictures of a PDF's pages (poppler). Untrusted files are
// expected: a file that is no readable PDF, a truncated one or one locked by a password opens as
// none, never as an error. One document is used by one thread at a time; separate documents may be
// used on separate threads. Nothing throws.

#include <memory>
#include <optional>
#include <string>

#include "platform/RgbaImage.h"

namespace poppler {
class document;
}

namespace qv {

class PdfDocument final {
public:
    // The PDF at `path`; none when the path is no regular file, is no PDF poppler can read, or
    // is locked by a password.
    static std::optional<PdfDocument> open(const std::string& path);

    // Loads poppler's global tables, text converters and font look-up (the system's font
    // settings and caches, the font that stands in for the standard ones) now and keeps them for
    // the life of the process (a small document of its own stays open, its page read and drawn
    // once), so that processes forked afterwards start with them instead of loading them per
    // document. Starts no thread.
    static void prepareLibrary();

    PdfDocument(PdfDocument&&) noexcept;
    PdfDocument& operator=(PdfDocument&&) noexcept;
    ~PdfDocument();

    int pageCount() const;

    // The longer side, in points, of the largest page's media box; none when no page can be
    // had. Walks every page.
    std::optional<double> longestPageSide() const;

    // The UTF-8 text of the page at `index` (0-based); none when there is no such page or it
    // holds no text.
    std::optional<std::string> pageText(int index) const;

    // The page at `index` (0-based) drawn on white, as upright as a viewer shows it, scaled to
    // fit in `maxWidth` by `maxHeight` pixels keeping its proportions (small pages are enlarged);
    // none when there is no such page, it has no area, or it cannot be drawn.
    std::optional<RgbaImage> renderPage(int index, int maxWidth, int maxHeight) const;

private:
    explicit PdfDocument(std::unique_ptr<poppler::document> document);

    std::unique_ptr<poppler::document> document_;
};

}  // namespace qv

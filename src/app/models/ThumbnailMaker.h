#pragma once
// Where the Inbox's document thumbnails come from: page 1 of a PDF, a picture scaled down, or
// nothing for any other kind of file (the page then shows the file's type icon). A downloaded file
// may be hostile, so a maker never decodes it in the application's own process.
//
// Thread rules: `make` is called on a worker thread, several calls at once.

#include <QImage>
#include <QSize>

#include <optional>
#include <string>

namespace qv {

class ThumbnailMaker {
public:
    virtual ~ThumbnailMaker() = default;

    // The largest thumbnail asked for, in pixels each way, whatever the page's size.
    static constexpr int mostPixels = 2048;

    // A picture of the file at `path` that fits in `pixels`, keeping its proportions; none when
    // none could be made in time. Blocks; never throws.
    virtual std::optional<QImage> make(const std::string& path, QSize pixels) const = 0;
};

}  // namespace qv

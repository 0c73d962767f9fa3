/*
 * Loads the thumbnail of one file at a time, making it on the shared pool and publishing it
 * through `imageChanged`. Each new load raises a request number, and a result is shown only if its
 * number is still the latest.
 */
#include "models/ThumbnailLoader.h"

#include <algorithm>

#include "services/SharedPool.h"

namespace qv {

ThumbnailLoader::ThumbnailLoader(std::shared_ptr<const ThumbnailMaker> maker, QObject* parent)
    : QObject(parent), maker_(std::move(maker)) {}

void ThumbnailLoader::load(const std::optional<std::string>& path, QSize pixels) {
    if (!path) {
        loadedPath_.reset();
        loadedStamp_.reset();
        // Raised here too, so a thumbnail still being made cannot appear after the file was
        // cleared.
        ++request_;
        setImage({});
        return;
    }
    const std::optional<FileStamp> stamp = FileStamp::of(*path);
    // The same path with a changed stamp loads again.
    if (loadedPath_ == path && loadedStamp_ == stamp) return;
    loadedPath_ = path;
    loadedStamp_ = stamp;
    const std::uint64_t request = ++request_;
    // Clears the former file's picture while the new one is made.
    setImage({});
    if (!maker_) return;
    // Each side is limited separately, so a width of 0 becomes 1.
    const QSize capped(std::clamp(pixels.width(), 1, ThumbnailMaker::mostPixels),
                       std::clamp(pixels.height(), 1, ThumbnailMaker::mostPixels));
    runOnSharedPool(
        this, [maker = maker_, file = *path, capped] { return maker->make(file, capped); },
        [this, request](std::optional<QImage> made) {
            // Late: the page shows another file, or another version of it, by now.
            if (made && request == request_) setImage(std::move(*made));
        });
}

void ThumbnailLoader::setImage(QImage image) {
    if (image.isNull() && image_.isNull()) return;
    image_ = std::move(image);
    emit imageChanged();
}

}  // namespace qv

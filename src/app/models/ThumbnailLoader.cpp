#include "models/ThumbnailLoader.h"

#include <algorithm>

#include "services/SharedPool.h"

namespace qv {

ThumbnailLoader::ThumbnailLoader(std::shared_ptr<const ThumbnailMaker> maker, QObject* parent)
    : QObject(parent), maker_(std::move(maker)) {}

void ThumbnailLoader::load(const std::optional<std::string>& path, QSize pixels) {
    if (!path) {
        loadedPath_.reset();
        setImage({});
        return;
    }
    if (loadedPath_ == path) return;
    loadedPath_ = path;
    setImage({});
    if (!maker_) return;
    const QSize capped(std::clamp(pixels.width(), 1, ThumbnailMaker::mostPixels),
                       std::clamp(pixels.height(), 1, ThumbnailMaker::mostPixels));
    runOnSharedPool(
        this, [maker = maker_, file = *path, capped] { return maker->make(file, capped); },
        [this, file = *path](std::optional<QImage> made) {
            // Late: the page shows another file by now.
            if (made && loadedPath_ == file) setImage(std::move(*made));
        });
}

void ThumbnailLoader::setImage(QImage image) {
    if (image.isNull() && image_.isNull()) return;
    image_ = std::move(image);
    emit imageChanged();
}

}  // namespace qv

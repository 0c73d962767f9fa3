/*
 * Turns the reading process's pixels into a QImage with memory of its own; an unfinished read, an
 * absent picture or a failed allocation gives no thumbnail.
 */
#include "models/ConfinedThumbnailMaker.h"

#include <cstring>

#include "platform/DocumentReading.h"

namespace qv {

std::optional<QImage> ConfinedThumbnailMaker::make(const std::string& path, QSize pixels) const {
    const DocumentReading::Read<std::optional<RgbaImage>> read =
        DocumentReading::thumbnail(path, pixels.width(), pixels.height());
    if (read.ending != DocumentReading::Ending::finished || !read.value) return std::nullopt;
    const RgbaImage& picture = *read.value;
    QImage image(picture.width, picture.height, QImage::Format_RGBA8888);
    if (image.isNull()) return std::nullopt;
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 4;
    for (int row = 0; row < picture.height; ++row) {
        // Source rows are packed without padding, while scanLine gives the image's own row start:
        // at width 100, row 2 is read from byte 800.
        std::memcpy(image.scanLine(row),
                    picture.pixels.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    }
    return image;
}

}  // namespace qv

#pragma once
// Decodes the first image of an image file into grey pixels for text recognition (libvips).
// The file's orientation tag is applied, transparency is laid over white, and the image is
// scaled down (never up) to fit a bound, so a huge photo costs a bounded amount of memory.
// Untrusted files are expected: anything unreadable gives none. Safe from any thread; nothing
// throws.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// An 8-bit grey image, rows top to bottom, `width` bytes per row.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const GrayImage&) const = default;
};

namespace ImageReader {

// The first image of the file at `path`, scaled down so that its longer side is at most
// `maxSide` pixels; none when the path is no regular file, no picture (JPEG, PNG, WebP, TIFF,
// GIF, and HEIC/HEIF and JPEG XL where libvips was built with them; documents such as PDF or SVG
// are refused, and so is BMP, which only ImageMagick would decode), or declares more than
// PictureSource::maxPixels.
std::optional<GrayImage> firstImage(const std::string& path, int maxSide);

}  // namespace ImageReader
}  // namespace qv

/*
 * Turns the first image of a file into grey bytes through a fixed chain: open, shrink, flatten
 * transparency, convert to grey, cast to 8 bits, keep one band, copy out. From the flattening on,
 * each step replaces the image that the next one reads, and the first failure ends the chain
 * without a result. The source stays owned by `firstImage` until `decode` returns, as libvips may
 * read from it late.
 */
#include "platform/ImageReader.h"

#include <vips/vips.h>

#include "platform/GObjectPtr.h"
#include "platform/PictureSource.h"
#include "platform/VipsImages.h"

namespace qv::ImageReader {

namespace {

using VipsImages::Image;

// Replaces `image` with the result of one libvips operation on it; false when it failed.
template <typename Operation>
bool apply(Image& image, Operation operation) {
    // The operation reads the old image, which is replaced only after its output exists. A failure
    // leaves `image` null, so callers must stop there.
    image = VipsImages::produce([&](VipsImage** out) { return operation(image.get(), out); });
    return image != nullptr;
}

std::optional<GrayImage> decode(VipsSource* source, int maxSide) {
    VipsImage* thumbnail = nullptr;
    if (vips_thumbnail_source(source, &thumbnail, maxSide, "height", maxSide, "size",
                              VIPS_SIZE_DOWN, nullptr) != 0) {
        return std::nullopt;
    }
    Image image(thumbnail);
    // Flattening comes before the grey conversion, while alpha still belongs to its colours: a
    // fully transparent pixel takes the background, not the colour stored beneath it.
    if (vips_image_hasalpha(image.get()) && !apply(image, [](VipsImage* in, VipsImage** out) {
            double white[] = {255.0};
            VipsArrayDouble* background = vips_array_double_new(white, 1);
            const int result = vips_flatten(in, out, "background", background, nullptr);
            vips_area_unref(VIPS_AREA(background));
            return result;
        })) {
        return std::nullopt;
    }
    if (!apply(image,
               [](VipsImage* in, VipsImage** out) {
                   return vips_colourspace(in, out, VIPS_INTERPRETATION_B_W, nullptr);
               }) ||
        !apply(image,
               [](VipsImage* in, VipsImage** out) { return vips_cast_uchar(in, out, nullptr); })) {
        return std::nullopt;
    }
    // `GrayImage` holds one byte per pixel, so any band beyond the first is dropped before the
    // copy.
    if (vips_image_get_bands(image.get()) > 1 && !apply(image, [](VipsImage* in, VipsImage** out) {
            return vips_extract_band(in, out, 0, nullptr);
        })) {
        return std::nullopt;
    }
    GrayImage gray;
    gray.width = vips_image_get_width(image.get());
    gray.height = vips_image_get_height(image.get());
    gray.pixels = VipsImages::pixelBytes(image.get(), 1);
    if (gray.pixels.empty()) return std::nullopt;
    return gray;
}

}  // namespace

std::optional<GrayImage> firstImage(const std::string& path, int maxSide) {
    if (maxSide <= 0) return std::nullopt;
    std::optional<GrayImage> result;
    if (const GObjectPtr<VipsSource> source = PictureSource::open(path))
        result = decode(source.get(), maxSide);
    // libvips keeps error texts per process; a broken download must not leave them growing.
    vips_error_clear();
    return result;
}

}  // namespace qv::ImageReader

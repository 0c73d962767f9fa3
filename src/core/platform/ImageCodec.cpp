/*
 * Reads, measures and rewrites pictures with libvips. Apart from the header reader, the public
 * functions share one path: a scaled-down decode, conversion to 8 bits per band, then measuring
 * the alpha band, expanding to RGBA or encoding to a descriptor. A null image stands for failure
 * between the steps, and callers get an empty optional or false.
 */
#include "platform/ImageCodec.h"

#include <vips/vips.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/GObjectPtr.h"
#include "platform/PictureSource.h"
#include "platform/VipsImages.h"

namespace qv::ImageCodec {
namespace {

using VipsImages::Image;
using VipsImages::produce;

// The first image of the picture at `path`, scaled down to fit in `maxWidth` by `maxHeight`;
// null when it is no acceptable picture (see PictureSource.h) or does not decode.
Image thumbnail(const std::string& path, int maxWidth, int maxHeight) {
    const GObjectPtr<VipsSource> source = PictureSource::open(path);
    if (!source) return nullptr;
    // Thumbnails of sources hand the decoder its options only as text.
    return produce([&](VipsImage** out) {
        // Scaling only goes down: in a 400 by 400 box, 4000 by 2000 becomes 400 by 200, while 100
        // by 50 stays as it is. `fail_on=error` makes damaged data fail instead of yielding a
        // partly filled picture.
        return vips_thumbnail_source(source.get(), out, maxWidth, "height", maxHeight, "size",
                                     VIPS_SIZE_DOWN, "export_profile", "srgb", "option_string",
                                     "fail_on=error", nullptr);
    });
}

// 8 bits per band in sRGB, or in grey for a grey image, keeping any alpha band.
Image toEightBitDisplay(Image image) {
    const VipsInterpretation interpretation = image->Type;
    if (image->BandFmt == VIPS_FORMAT_UCHAR &&
        (interpretation == VIPS_INTERPRETATION_sRGB || interpretation == VIPS_INTERPRETATION_B_W)) {
        return image;
    }
    // Grey stays grey here, so a saved copy needs no extra colour bands; `scaledPixels` expands it
    // itself.
    const VipsInterpretation target =
        interpretation == VIPS_INTERPRETATION_B_W || interpretation == VIPS_INTERPRETATION_GREY16
            ? VIPS_INTERPRETATION_B_W
            : VIPS_INTERPRETATION_sRGB;
    Image converted = produce(
        [&](VipsImage** out) { return vips_colourspace(image.get(), out, target, nullptr); });
    // An image already in the target interpretation can come through with its old number format,
    // hence the cast.
    if (!converted || converted->BandFmt == VIPS_FORMAT_UCHAR) return converted;
    return produce([&](VipsImage** out) { return vips_cast_uchar(converted.get(), out, nullptr); });
}

// JPEG has no alpha channel. The image must already be 8-bit, because white is given as 255, which
// is nearly black on a 16-bit scale.
Image flattenOntoWhite(Image image) {
    if (!vips_image_hasalpha(image.get())) return image;
    // One background value per colour band: grey with alpha has 2 bands and takes one, RGBA has 4
    // and takes three.
    const int colourBands = image->Bands - 1;
    double white[3] = {255.0, 255.0, 255.0};
    VipsArrayDouble* background = vips_array_double_new(white, std::min(colourBands, 3));
    Image flat = produce([&](VipsImage** out) {
        return vips_flatten(image.get(), out, "background", background, nullptr);
    });
    vips_area_unref(VIPS_AREA(background));
    return flat;
}

}  // namespace

// Opening reads the header without decoding all pixels, so a file accepted here can still fail in
// the other functions.
std::optional<ImageHeader> readHeader(const std::string& path) {
    const GObjectPtr<VipsSource> source = PictureSource::open(path);
    if (!source) return std::nullopt;
    const Image image(vips_image_new_from_source(source.get(), "", nullptr));
    if (!image) {
        vips_error_clear();
        return std::nullopt;
    }
    ImageHeader header;
    header.width = vips_image_get_width(image.get());
    header.height = vips_image_get_height(image.get());
    header.imageCount = std::max(1, vips_image_get_n_pages(image.get()));
    header.hasAlphaChannel = vips_image_hasalpha(image.get()) != 0;
    return header;
}

// The result is approximate: shrinking blends neighbours, so one clear pixel among 99 opaque ones
// averages to about 252, not 0.
std::optional<int> smallestProbeAlpha(const std::string& path, int probeSize) {
    Image probe = thumbnail(path, probeSize, probeSize);
    if (!probe) return std::nullopt;
    if (!vips_image_hasalpha(probe.get())) return 255;
    probe = toEightBitDisplay(std::move(probe));
    if (!probe) return std::nullopt;
    Image alpha = produce([&](VipsImage** out) {
        return vips_extract_band(probe.get(), out, probe->Bands - 1, nullptr);
    });
    if (!alpha) return std::nullopt;
    double smallest = 255.0;
    if (vips_min(alpha.get(), &smallest, nullptr) != 0) {
        vips_error_clear();
        return std::nullopt;
    }
    return static_cast<int>(std::clamp(smallest, 0.0, 255.0));
}

std::optional<RgbaImage> scaledPixels(const std::string& path, int maxWidth, int maxHeight) {
    if (maxWidth <= 0 || maxHeight <= 0) return std::nullopt;
    Image image = thumbnail(path, maxWidth, maxHeight);
    if (image) image = toEightBitDisplay(std::move(image));
    // Grey must gain its colour bands before alpha is added: 1 band becomes 3, then 4, as
    // `pixelBytes` is asked for four.
    if (image && image->Type == VIPS_INTERPRETATION_B_W) {
        image = produce([&](VipsImage** out) {
            return vips_colourspace(image.get(), out, VIPS_INTERPRETATION_sRGB, nullptr);
        });
    }
    if (image && !vips_image_hasalpha(image.get())) {
        image = produce([&](VipsImage** out) { return vips_addalpha(image.get(), out, nullptr); });
    }
    if (!image) return std::nullopt;
    RgbaImage rgba;
    rgba.width = vips_image_get_width(image.get());
    rgba.height = vips_image_get_height(image.get());
    rgba.pixels = VipsImages::pixelBytes(image.get(), 4);
    if (rgba.pixels.empty()) return std::nullopt;
    return rgba;
}

bool writeScaledCopy(const std::string& source, int destination, std::optional<int> maxPixelSize,
                     Encoding encoding, double quality) {
    // Without a limit the box is libvips' largest coordinate, so the picture keeps its size.
    const int maxSide = maxPixelSize.value_or(VIPS_MAX_COORD);
    Image image = thumbnail(source, maxSide, maxSide);
    if (image) image = toEightBitDisplay(std::move(image));
    if (image && encoding == Encoding::jpeg) image = flattenOntoWhite(std::move(image));
    if (!image) return false;
    // The target works on its own duplicate of the descriptor; the caller still has to close
    // `destination`.
    const GObjectPtr<VipsTarget> target(vips_target_new_to_descriptor(destination));
    if (!target) {
        vips_error_clear();
        return false;
    }
    int status = 0;
    if (encoding == Encoding::jpeg) {
        // 0.85 gives 85; 0 is raised to 1 and 1.2 lowered to 100.
        const int q = std::clamp(static_cast<int>(std::lround(quality * 100.0)), 1, 100);
        status = vips_jpegsave_target(image.get(), target.get(), "Q", q, "strip", TRUE,
                                      "optimize_coding", TRUE, nullptr);
    } else {
        // PNG is lossless, so `quality` is ignored and level 9 costs only time.
        status = vips_pngsave_target(image.get(), target.get(), "compression", 9, "strip", TRUE,
                                     nullptr);
    }
    // A failed save may already have written some bytes, so false means the destination's content
    // is unusable.
    if (status != 0) vips_error_clear();
    return status == 0;
}

}  // namespace qv::ImageCodec

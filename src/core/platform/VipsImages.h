#pragma once
// What the picture decoders share when they work through libvips (only the parsers library
// includes it): images owned by reference, one operation run with its error text cleared on
// failure, and an image's pixels copied out. Nothing here throws.

#include <vips/vips.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/GObjectPtr.h"

namespace qv::VipsImages {

using Image = GObjectPtr<VipsImage>;

// Runs a libvips operation `call(&out)` and takes ownership of its output; null when it failed.
template <typename Call>
Image produce(Call call) {
    VipsImage* out = nullptr;
    if (call(&out) != 0) {
        vips_error_clear();
        return nullptr;
    }
    return Image(out);
}

// The image's pixels, row after row, when it has `bands` bands of 8 bits; empty when it has not,
// is empty, or cannot be computed.
inline std::vector<std::uint8_t> pixelBytes(VipsImage* image, int bands) {
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image, &size);
    if (memory == nullptr) {
        vips_error_clear();
        return {};
    }
    const std::size_t expected = static_cast<std::size_t>(vips_image_get_width(image)) *
                                 static_cast<std::size_t>(vips_image_get_height(image)) *
                                 static_cast<std::size_t>(bands);
    std::vector<std::uint8_t> pixels;
    if (size == expected && image->BandFmt == VIPS_FORMAT_UCHAR &&
        vips_image_get_bands(image) == bands) {
        const auto* bytes = static_cast<const std::uint8_t*>(memory);
        pixels.assign(bytes, bytes + size);
    }
    g_free(memory);
    return pixels;
}

}  // namespace qv::VipsImages

#pragma once
// Pixels as the reading process hands a thumbnail to the application: plain bytes the
// application can check and wrap without decoding anything a downloaded file chose.

#include <cstdint>
#include <vector>

namespace qv {

// An 8-bit RGBA image, straight (not premultiplied) alpha, rows top to bottom with no padding:
// `pixels` holds width * height * 4 bytes.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool operator==(const RgbaImage&) const = default;
};

}  // namespace qv

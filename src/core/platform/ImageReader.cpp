#include "platform/ImageReader.h"

#include <vips/vips.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "platform/FileHead.h"
#include "platform/GObjectPtr.h"
#include "platform/Vips.h"

namespace qv::ImageReader {

namespace {

using Image = GObjectPtr<VipsImage>;
using Source = GObjectPtr<VipsSource>;

// The file is opened as a source, not by name: libvips reads loader options from brackets at
// the end of a file name, and a downloaded file's name must not choose them.
Source openSource(const std::string& path) {
    return Source(vips_source_new_from_file(path.c_str()));
}

// Only the decoders of picture formats may read a caught file: libvips also hands files to
// decoders of documents and data (PDF, SVG, FITS, slides, matrices), which have no business
// with a file that claims to be a picture.
bool hasPictureDecoder(VipsSource* source) {
    static constexpr std::array<std::string_view, 7> pictureLoaders = {
        "VipsForeignLoadJpegSource", "VipsForeignLoadPngSource",   "VipsForeignLoadWebpSource",
        "VipsForeignLoadTiffSource", "VipsForeignLoadNsgifSource", "VipsForeignLoadHeifSource",
        "VipsForeignLoadJxlSource"};
    const char* loader = vips_foreign_find_load_source(source);
    return loader != nullptr && std::find(pictureLoaders.begin(), pictureLoaders.end(),
                                          std::string_view(loader)) != pictureLoaders.end();
}

// True when the source holds a picture whose header declares a size worth decoding; the source
// is then rewound for the decoder. One source serves the checks and the decoding, so a file
// replaced meanwhile cannot slip past them.
bool isDecodablePicture(VipsSource* source) {
    if (!hasPictureDecoder(source) || vips_source_rewind(source) != 0) return false;
    const Image header(
        vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header) return false;
    const auto pixels = static_cast<std::uint64_t>(vips_image_get_width(header.get())) *
                        static_cast<std::uint64_t>(vips_image_get_height(header.get()));
    return pixels > 0 && pixels <= maxSourcePixels && vips_source_rewind(source) == 0;
}

// Replaces `image` with the result of one libvips operation; false when it failed.
template <typename Operation>
bool apply(Image& image, Operation operation) {
    VipsImage* out = nullptr;
    if (operation(image.get(), &out) != 0) return false;
    image.reset(out);
    return true;
}

std::optional<GrayImage> decode(VipsSource* source, int maxSide) {
    VipsImage* thumbnail = nullptr;
    if (vips_thumbnail_source(source, &thumbnail, maxSide, "height", maxSide, "size",
                              VIPS_SIZE_DOWN, nullptr) != 0) {
        return std::nullopt;
    }
    Image image(thumbnail);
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
    if (vips_image_get_bands(image.get()) > 1 && !apply(image, [](VipsImage* in, VipsImage** out) {
            return vips_extract_band(in, out, 0, nullptr);
        })) {
        return std::nullopt;
    }
    GrayImage gray;
    gray.width = vips_image_get_width(image.get());
    gray.height = vips_image_get_height(image.get());
    std::size_t size = 0;
    void* memory = vips_image_write_to_memory(image.get(), &size);
    if (memory == nullptr) return std::nullopt;
    const auto expected =
        static_cast<std::size_t>(gray.width) * static_cast<std::size_t>(gray.height);
    if (size == expected && expected > 0) {
        const auto* bytes = static_cast<const std::uint8_t*>(memory);
        gray.pixels.assign(bytes, bytes + size);
    }
    g_free(memory);
    if (gray.pixels.empty()) return std::nullopt;
    return gray;
}

}  // namespace

std::optional<GrayImage> firstImage(const std::string& path, int maxSide) {
    if (maxSide <= 0 || !FileHead::isRegularFile(path) || !VipsLibrary::ensureStarted())
        return std::nullopt;
    std::optional<GrayImage> result;
    if (const Source source = openSource(path); source && isDecodablePicture(source.get()))
        result = decode(source.get(), maxSide);
    // libvips keeps error texts per process; a broken download must not leave them growing.
    vips_error_clear();
    return result;
}

}  // namespace qv::ImageReader

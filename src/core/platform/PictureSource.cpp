/*
 * Puts a picture file through checks that stop at the first failure, then hands the same source on
 * for decoding.
 */
#include "platform/PictureSource.h"

#include "platform/FileChecks.h"
#include "platform/Vips.h"

namespace qv::PictureSource {
namespace {

bool declaresAcceptableSize(VipsSource* source) {
    const GObjectPtr<VipsImage> header(
        vips_image_new_from_source(source, "", "access", VIPS_ACCESS_SEQUENTIAL, nullptr));
    if (!header) return false;
    // Both sides are widened before multiplying, since the product can exceed an int: 70,000 by
    // 70,000 gives 4,900,000,000 pixels, which is refused.
    const auto pixels = static_cast<std::uint64_t>(vips_image_get_width(header.get())) *
                        static_cast<std::uint64_t>(vips_image_get_height(header.get()));
    return pixels > 0 && pixels <= maxPixels;
}

}  // namespace

GObjectPtr<VipsSource> open(const std::string& path) {
    if (!FileChecks::isRegularFile(path) || !VipsLibrary::ensureStarted()) return nullptr;
    GObjectPtr<VipsSource> source(vips_source_new_from_file(path.c_str()));
    // Finding a loader and reading the header both consume the source, hence a rewind after each.
    const bool acceptable = source && vips_foreign_find_load_source(source.get()) != nullptr &&
                            vips_source_rewind(source.get()) == 0 &&
                            declaresAcceptableSize(source.get()) &&
                            vips_source_rewind(source.get()) == 0;
    // libvips keeps error texts per process; a broken download must not leave them growing.
    vips_error_clear();
    if (!acceptable) source.reset();
    return source;
}

}  // namespace qv::PictureSource

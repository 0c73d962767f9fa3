#pragma once
// Reading and re-encoding pictures through libvips, for shrinking. Pictures are opened as
// PictureSource.h says (picture decoders only, never by a parsed name, within the pixel cap);
// libvips is started once per process on first use. Every function is safe from any thread and
// reports failure as an absent or false result.

#include <optional>
#include <string>

#include "platform/RgbaImage.h"
#include "platform/Vips.h"

namespace qv::ImageCodec {

// Starts libvips for this process if no one has yet (shared with every other libvips user).
using VipsLibrary::ensureStarted;

struct ImageHeader {
    int width = 0;
    int height = 0;
    int imageCount = 1;            // frames of an animation or pages of a document image
    bool hasAlphaChannel = false;  // the stored pixels carry an alpha channel
};

// Reads the header of the picture at `path` without decoding its pixels. Nothing when the file
// is no acceptable picture.
std::optional<ImageHeader> readHeader(const std::string& path);

// The smallest alpha value (0 to 255) among the pixels of a probe of the first image, scaled
// down so its longer side is at most `probeSize` pixels (never enlarged). 255 when the probe has
// no alpha channel. Nothing when no probe can be made.
std::optional<int> smallestProbeAlpha(const std::string& path, int probeSize);

// The first image of the picture at `path` in sRGB with alpha, scaled down (never enlarged) to
// fit in `maxWidth` by `maxHeight` pixels keeping its proportions, turned upright by its
// orientation tag. Nothing when it is no acceptable picture or does not decode whole.
std::optional<RgbaImage> scaledPixels(const std::string& path, int maxWidth, int maxHeight);

enum class Encoding { png, jpeg };

// Writes the first image of `source` to the file open for writing as `destination`, from where
// it stands: scaled down so its longer side is at most `maxPixelSize` (never enlarged; no limit
// when absent), turned upright by its orientation tag, in sRGB, with no metadata. JPEG copies are
// flattened onto white and encoded at `quality` (0 to 1); PNG copies keep the alpha channel and are
// lossless. A damaged source (a truncated file, a corrupt stream) fails rather than giving a copy
// with the damage filled in. Returns false on any failure (the destination may then hold a partial
// file).
bool writeScaledCopy(const std::string& source, int destination, std::optional<int> maxPixelSize,
                     Encoding encoding, double quality);

}  // namespace qv::ImageCodec

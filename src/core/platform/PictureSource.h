#pragma once
// Opening a picture file for libvips, the one way reading and shrinking both use. The file is
// opened as a source, never by a name libvips parses: libvips reads loader options from
// brackets at the end of a file name ("holiday.jpg[1]" would open "holiday.jpg"), and a
// downloaded file's name must not choose them. Only picture decoders can take it (see Vips.h),
// and a header that declares too many pixels is refused before anything is decoded.
// Safe from any thread; nothing throws.

#include <vips/vips.h>

#include <cstdint>
#include <string>

#include "platform/GObjectPtr.h"

namespace qv::PictureSource {

// Pictures whose header declares more pixels than this are not decoded at all: a picture that
// large is no document, and a forged header (a few hundred bytes announcing gigapixels) must not
// make the reader or the shrinker work for minutes or take gigabytes.
inline constexpr std::uint64_t maxPixels = 250'000'000;

// The picture at `path` as a source rewound for decoding; null when the path is no regular file,
// libvips cannot be started, no picture decoder accepts the content, or its header declares no
// pixels or more than `maxPixels`. One source serves the checks and the decoding, so a file
// replaced meanwhile cannot slip past them. libvips' error texts are cleared.
GObjectPtr<VipsSource> open(const std::string& path);

}  // namespace qv::PictureSource

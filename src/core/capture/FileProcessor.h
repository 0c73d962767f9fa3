#pragma once
// Makes smaller copies of documents the user chose to shrink on filing: a PDF has its page
// images recompressed and downsampled, an image is re-encoded as a smaller PNG (when it shows
// transparency) or JPEG. The source is never changed. A copy is a private file in the temporary
// folder named by a fresh UUID (".pdf", ".png" or ".jpg"), flushed to disk before it is returned
// (the caller may delete the source once the copy is filed); the caller owns a returned copy and
// every copy not returned is removed before the call ends.
//
// Nothing here throws or reports an error: when no copy above 0 bytes and below the source's
// size can be made, the result is absent and the caller files the source instead. A file size
// that cannot be read counts as 0. Only regular files are shrunk: a named pipe or a link to a
// device gives nothing at once. Sources are decoded only in the confined reading process
// (DocumentReading.h), pictures by the picture decoders within the pixel cap of reading; a step
// that runs out of time ends its ladder, since the later steps would redo the same work. All
// operations are synchronous, share no state and are safe to run from several threads at once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/PdfCompressor.h"

namespace qv::FileProcessor {

// One step of the image ladders: the largest side in pixels (absent: full size) and the
// encoder quality (0 to 1).
struct ImageStep {
    std::optional<int> maxPixelSize;
    double quality = 1.0;
};

// The ladders' steps, in the order they are tried (described below).
const std::array<PdfSettings, 5>& pdfLadder();
const std::array<ImageStep, 5>& pngSteps();
const std::array<ImageStep, 6>& jpegSteps();

// A smaller copy of the PDF at `path`, through the platform's PDF compressor.
//
// With a target: nothing when the PDF is at most `targetBytes` already. Otherwise the steps
// below run in order, stopping at the first copy within the target; when none fits, the smallest
// copy made (the earlier one on a tie), or nothing when no step made a smaller copy.
//   1. the compressor's general "reduce file size" preset
//   2-5. JPEG quality / resolution / largest image size of 0.6/120/2000, 0.5/100/1600,
//        0.42/80/1300, 0.38/72/1100
// Without a target: the preset's copy, else the copy of step 2, else nothing.
// A PDF that cannot be opened or has no pages gives nothing; so does a path that is no regular
// file, before the compressor is asked.
std::optional<std::string> compressPDF(const std::string& path,
                                       std::optional<std::int64_t> targetBytes);

// The same with the compressor given, so the choice along the steps can be checked.
std::optional<std::string> compressPDF(const std::string& path,
                                       std::optional<std::int64_t> targetBytes,
                                       PdfCompressor& compressor);

// A smaller copy of the image at `path`. Only single images are shrunk: an animation or a
// multi-page image gives nothing, so no frame or page is ever lost. The copy is a PNG when the
// image shows transparency (a pixel of a 256-pixel probe with alpha below 250), else a JPEG; it
// is turned upright by the orientation tag and carries no metadata. Steps, as (largest side,
// quality): PNG 3000, 2400, 1800, 1400, 1000 (lossless); JPEG (full size, 0.85), (3000, 0.8),
// (2400, 0.72), (1800, 0.62), (1400, 0.52), (1000, 0.45). A step's copy counts only when it is
// above 0 bytes and below the source's size; the first within `targetBytes` (any size when
// absent) is returned, else the smallest that counted, else nothing.
// `maxDimension` and `quality` are accepted from callers but do not change the steps.
std::optional<std::string> resizeImage(const std::string& path,
                                       std::optional<std::int64_t> targetBytes, double maxDimension,
                                       double quality);

}  // namespace qv::FileProcessor

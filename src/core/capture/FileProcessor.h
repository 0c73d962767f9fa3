#pragma once
// Makes smaller copies of documents the user chose to shrink on filing: a PDF has its page
// images recompressed and downsampled, an image is re-encoded as a smaller PNG (when it shows
// transparency) or JPEG. The source is never changed. Each call works in a private folder of its
// own in the temporary folder (ProductNames::shrinkFolderPrefix followed by a fresh UUID, mode
// 0700), which start-up clears after a run that stopped early. A copy is named by a fresh UUID
// (".pdf", ".png" or ".jpg"), carries the source's permission bits (the private folder keeps it
// from other users meanwhile) and is flushed to disk before it is returned (the caller may
// delete the source once the copy is filed). The caller owns a returned copy and gives it back
// with `release` once it is filed or not wanted; every other copy, and the folder of a call that
// returns none, is removed before the call ends.
//
// Nothing here throws: the outcome says whether a smaller copy was made, and if not, why (the
// file fits the target already, nothing smaller than it could be made, or no copy could be made
// at all). A copy counts only when it is above 0 bytes and below the source's size. A file size
// that cannot be read counts as 0. Only regular files are shrunk: a named pipe or a link to a
// device fails at once. Sources are decoded only in the confined reading process
// (DocumentReading.h), pictures by the picture decoders within the pixel cap of reading; a step
// that runs out of time ends its ladder, since the later steps would redo the same work. All
// operations are synchronous, share no state and are safe to run from several threads at once.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/PdfCompressor.h"

namespace qv::FileProcessor {

// How a shrink ended.
enum class Outcome {
    smaller,     // a smaller copy was made
    fits,        // the file is within the target already: nothing was tried
    notSmaller,  // copies were made, none of them smaller than the file; or the file is a kind
                 // that is not shrunk (an animation, an image of several pages)
    failed,      // no copy could be made: the file could not be read, decoded or written out
};

struct Shrunk {
    Outcome outcome = Outcome::failed;
    std::optional<std::string> copy;  // present exactly for `smaller`
};

// Gives back a copy returned here: removes it, if it is still there, and its private folder.
// Nothing for a path that is not such a copy.
void release(const std::string& copy);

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
// With a target: `fits` when the PDF is at most `targetBytes` already. Otherwise the steps
// below run in order, stopping at the first copy within the target; when none fits, the smallest
// copy made (the earlier one on a tie); `notSmaller` when steps wrote copies but none smaller,
// `failed` when no step wrote one.
//   1. the compressor's general "reduce file size" preset
//   2-5. JPEG quality / resolution / largest image size of 0.6/120/2000, 0.5/100/1600,
//        0.42/80/1300, 0.38/72/1100
// Without a target: the preset's copy, else the copy of step 2, else none.
// A PDF that cannot be opened or has no pages fails; so does a path that is no regular file,
// before the compressor is asked.
Shrunk compressPDF(const std::string& path, std::optional<std::int64_t> targetBytes);

// The same with the compressor given, so the choice along the steps can be checked.
Shrunk compressPDF(const std::string& path, std::optional<std::int64_t> targetBytes,
                   PdfCompressor& compressor);

// A smaller copy of the image at `path`: `fits` when the file is at most `targetBytes` already
// (it is filed as it is, with its metadata). Only single images are shrunk: an animation or a
// multi-page image gives `notSmaller`, so no frame or page is ever lost; an image that cannot be
// read or decoded, or no step of which could be written, fails. The copy is a PNG when the
// image shows transparency (a pixel of a 256-pixel probe with alpha below 250), else a JPEG; it
// is turned upright by the orientation tag and carries no metadata. Steps, as (largest side,
// quality): PNG 3000, 2400, 1800, 1400, 1000 (lossless); JPEG (full size, 0.85), (3000, 0.8),
// (2400, 0.72), (1800, 0.62), (1400, 0.52), (1000, 0.45). A step's copy counts only when it is
// above 0 bytes and below the source's size; the first within `targetBytes` (any size when
// absent) is returned, else the smallest that counted, else none.
// `maxDimension` and `quality` are accepted from callers but do not change the steps.
Shrunk resizeImage(const std::string& path, std::optional<std::int64_t> targetBytes,
                   double maxDimension, double quality);

}  // namespace qv::FileProcessor

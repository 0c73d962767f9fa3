#pragma once
// Writes a recompressed copy of a PDF. The shrinking ladder asks for one copy per step; tests
// give it a fake that writes files of chosen sizes.

#include <string>
#include <variant>

namespace qv {

// The general-purpose "reduce file size" preset of the platform's PDF writer.
struct PresetPdfSettings {
    bool operator==(const PresetPdfSettings&) const = default;
};

// Page images recompressed as JPEG at `quality` (0 to 1), downsampled to `resolution` pixels
// per inch, and to at most `maxPixelSize` pixels on an image's longer side.
struct ImagePdfSettings {
    double quality = 0.6;
    int resolution = 120;
    int maxPixelSize = 2000;
    bool operator==(const ImagePdfSettings&) const = default;
};

using PdfSettings = std::variant<PresetPdfSettings, ImagePdfSettings>;

// How one compression went.
enum class CompressOutcome {
    written,  // the copy is in the destination
    failed,   // no copy: the source is no PDF with pages, or the copy could not be written
    stopped   // no copy: the source took more time or memory than a compression may have;
              // another setting would fare no better
};

class PdfCompressor {
public:
    virtual ~PdfCompressor() = default;

    // Writes the pages of the PDF at `source`, recompressed by `settings`, to the existing empty
    // file `destination`. Unless the outcome is `written`, the destination may hold a partial
    // file. Implementations are safe to call from several threads at once.
    virtual CompressOutcome compress(const std::string& source, const std::string& destination,
                                     const PdfSettings& settings) = 0;
};

}  // namespace qv

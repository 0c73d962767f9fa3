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

class PdfCompressor {
public:
    virtual ~PdfCompressor() = default;

    // Writes the pages of the PDF at `source`, recompressed by `settings`, to the existing empty
    // file `destination`. Returns false when the source cannot be opened, has no pages, or the
    // copy cannot be written; the destination may then hold a partial file. Implementations are
    // safe to call from several threads at once.
    virtual bool compress(const std::string& source, const std::string& destination,
                          const PdfSettings& settings) = 0;
};

}  // namespace qv

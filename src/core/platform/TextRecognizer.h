#pragma once
// Text recognition in images (tesseract). Two levels: the fast level reads a copy scaled down to
// `imageSide(fast)`, the accurate level reads the image at up to `imageSide(accurate)`, which
// keeps the resolution of photos and scans. Every recognition is bounded by a time budget: what
// was read when it runs out is returned.
//
// Thread rules: safe from any thread; each thread keeps its own recogniser, loaded on its first
// use and again when the language list changes. OpenMP parallel regions of the recogniser run
// on the calling thread alone, so that recognition never takes over the machine; a process that
// wants the same for OpenMP's own thread limit sets OMP_THREAD_LIMIT=1 in its environment before
// it starts. Nothing throws.

#include <chrono>
#include <string>
#include <vector>

#include "platform/ImageReader.h"

namespace qv {

enum class RecognitionLevel { fast, accurate };

// One recognised line: its text and its bounding box in normalised image coordinates (0 to 1,
// origin at the lower left, so a larger `bottom` lies higher in the image).
struct RecognizedLine {
    std::string text;
    double height = 0;
    double bottom = 0;

    bool operator==(const RecognizedLine&) const = default;
};

namespace TextRecognizer {

// The longer side, in pixels, of the image handed to recognition at `level`.
constexpr int imageSide(RecognitionLevel level) {
    return level == RecognitionLevel::fast ? 2000 : 6000;
}

// The lines recognised in `image` in reading order, using the models of `languages` (codes from
// RecognitionModels::supportedLanguages; a code with a region such as "en-US" uses its
// language's model; unknown codes are ignored) with the dictionary correction on. Lines the
// recogniser itself doubts are left out. Empty when no model loads or nothing is read.
std::vector<RecognizedLine> recognize(const GrayImage& image,
                                      const std::vector<std::string>& languages,
                                      std::chrono::milliseconds budget);

}  // namespace TextRecognizer
}  // namespace qv

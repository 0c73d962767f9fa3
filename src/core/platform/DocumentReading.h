#pragma once
// The reading process's operations as the engine calls them: each opens the document here
// (refusing anything but a regular file, without waiting on it), runs in a confined worker with
// its own deadline and address-space limit (see ConfinedProcess.h), and turns the answer back
// into values. A document that makes its worker crash, hang or reach a limit gives what was
// answered before that, often nothing; the caller goes on.
//
// Thread rules: every function may run on any thread at once. Nothing throws but
// std::bad_alloc.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ConfinedProcess.h"
#include "platform/ImageCodec.h"
#include "platform/RgbaImage.h"
#include "platform/TextRecognizer.h"

namespace qv::DocumentReading {

using ConfinedProcess::Ending;
using ConfinedProcess::Limits;

inline constexpr std::uint64_t gibibyte = std::uint64_t{1} << 30;

// Reading a PDF's text: its first pages parse in milliseconds; a page that takes seconds is
// hostile (hundreds of thousands of scattered words) and gives no text.
inline constexpr Limits pdfTextLimits{std::chrono::seconds(10), gibibyte};
// Decoding a picture and shrinking it: a quarter-gigapixel picture (the largest accepted)
// re-encodes in seconds.
inline constexpr Limits pictureLimits{std::chrono::seconds(60), gibibyte};
// Drawing a thumbnail: page 1 of a usual PDF draws in well under a second; one that takes longer
// than this is not worth waiting for, the type icon serves as well.
inline constexpr Limits thumbnailLimits{std::chrono::seconds(10), gibibyte};
// Walking a PDF's pages for their sizes.
inline constexpr Limits pageWalkLimits{std::chrono::seconds(30), gibibyte};
// Time beyond a recognition budget for loading the models and decoding the picture.
inline constexpr std::chrono::seconds recognitionOverhead{15};

template <typename Value>
struct Read {
    Value value{};
    Ending ending = Ending::failed;
};

// The text of the PDF's first `pages` pages, one entry per page that has text, in page order;
// reading stops once the pages read hold `maxChars` characters (each page followed by a line
// feed). Pages read before a failure or the deadline are kept.
Read<std::vector<std::string>> pdfPageTexts(const std::string& path, int pages,
                                            std::size_t maxChars,
                                            const Limits& limits = pdfTextLimits);

// The longer side, in points, of the largest page of a readable PDF with pages; none otherwise.
Read<std::optional<double>> pdfLongestPageSide(const std::string& path,
                                               const Limits& limits = pageWalkLimits);

// The lines recognised in the first picture of the file, scaled to at most `maxSide` pixels,
// with the `languages` and the recognition `budget` of TextRecognizer::recognize; the deadline is
// the budget plus `recognitionOverhead`. Empty when there is no picture or no text.
Read<std::vector<RecognizedLine>> recognizedLines(const std::string& path, int maxSide,
                                                  const std::vector<std::string>& languages,
                                                  std::chrono::milliseconds budget);

// What shrinking must know of a picture.
struct ImageFacts {
    ImageCodec::ImageHeader header;
    // The smallest alpha of a probe at most `probeSize` pixels (ImageCodec::smallestProbeAlpha);
    // asked only of pictures with an alpha channel, none when no probe could be made.
    std::optional<int> probeAlpha;
    bool operator==(const ImageFacts&) const = default;
};

// The facts of a picture a decoder of pictures accepts within the pixel cap; none otherwise.
Read<std::optional<ImageFacts>> imageFacts(const std::string& path, int probeSize,
                                           const Limits& limits = pictureLimits);

// Page 1 of a PDF or the first image of a picture (within the pixel cap), scaled to fit in
// `maxWidth` by `maxHeight` pixels keeping its proportions; none for any other file, and for an
// answer that is not a picture of at most that size.
Read<std::optional<RgbaImage>> thumbnail(const std::string& path, int maxWidth, int maxHeight,
                                         const Limits& limits = thumbnailLimits);

// Writes the re-encoded copy of ImageCodec::writeScaledCopy into the existing file
// `destination`; `finished` when it was written (the file may hold part of a copy otherwise).
Ending writeImageCopy(const std::string& source, const std::string& destination,
                      std::optional<int> maxPixelSize, ImageCodec::Encoding encoding,
                      double quality, const Limits& limits = pictureLimits);

// Runs `program` (a path, or a name looked up in the standard folders) with `arguments` under
// the reading process's confinement, with the limits given; its exit status, or 128 plus the
// signal that ended it. The program may start threads but no process of its own (a fork fails
// with EPERM). The program reads and writes files by the names it is given; of the
// user's files it may read only the regular file `readable` and write only `writable` (made,
// readable by its owner only, when it is not there), when given. A failed read, without running,
// when either is not a regular file.
Read<int> runProgram(const std::string& program, const std::vector<std::string>& arguments,
                     const Limits& limits, const std::string& readable = {},
                     const std::string& writable = {});

}  // namespace qv::DocumentReading

#include "capture/FileProcessor.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "platform/DocumentReading.h"
#include "platform/FileChecks.h"
#include "platform/GhostscriptPdfCompressor.h"
#include "platform/TemporaryItems.h"
#include "support/Uuid.h"

namespace qv::FileProcessor {
namespace {

constexpr int transparencyProbeSize = 256;
constexpr int opaqueAlpha = 250;

std::int64_t fileSize(const std::string& path) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? 0 : static_cast<std::int64_t>(size);
}

void removeQuietly(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

std::optional<std::string> tempURL(const char* extension) {
    return TemporaryItems::createPrivateFile(makeUuid() + "." + extension);
}

// The copy when it is above 0 bytes and below the source's size; otherwise it is removed.
std::optional<std::string> smallerOrNil(const std::string& copy, const std::string& source) {
    const std::int64_t size = fileSize(copy);
    if (size > 0 && size < fileSize(source)) return copy;
    removeQuietly(copy);
    return std::nullopt;
}

// The copy once it is on disk: the caller deletes the source after filing the copy, so a crash
// must not find both gone. A copy that cannot be flushed is removed and not given.
std::optional<std::string> flushed(std::optional<std::string> copy) {
    if (!copy) return copy;
    const int descriptor = ::open(copy->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool onDisk = descriptor >= 0 && ::fsync(descriptor) == 0;
    if (descriptor >= 0) ::close(descriptor);
    if (onDisk) return copy;
    removeQuietly(*copy);
    return std::nullopt;
}

// The smallest copy a ladder has made so far; removes it unless it is taken.
class SmallestCopy {
public:
    SmallestCopy() = default;
    SmallestCopy(const SmallestCopy&) = delete;
    SmallestCopy& operator=(const SmallestCopy&) = delete;
    ~SmallestCopy() {
        if (path_) removeQuietly(*path_);
    }

    // Keeps `copy` when it is strictly smaller than the kept one (or none is kept); removes
    // whichever of the two is not kept.
    void offer(const std::string& copy) {
        const std::int64_t size = fileSize(copy);
        if (!path_ || size < size_) {
            if (path_) removeQuietly(*path_);
            path_ = copy;
            size_ = size;
        } else {
            removeQuietly(copy);
        }
    }

    std::optional<std::string> take() { return std::exchange(path_, std::nullopt); }

private:
    std::optional<std::string> path_;
    std::int64_t size_ = 0;
};

// What one step of a ladder gave: a copy or none, and whether the source ran out of time or
// memory, in which case the later steps (the same work at other settings) are not tried.
struct StepCopy {
    std::optional<std::string> copy;
    bool stopsLadder = false;
};

// Runs `makeCopy(step)` for each step until a copy is within the target.
template <typename Step, std::size_t N, typename MakeCopy>
std::optional<std::string> runLadder(const std::array<Step, N>& steps, std::int64_t target,
                                     MakeCopy makeCopy) {
    SmallestCopy best;
    for (const Step& step : steps) {
        const StepCopy made = makeCopy(step);
        if (made.copy) {
            if (fileSize(*made.copy) <= target) return made.copy;
            best.offer(*made.copy);
        }
        if (made.stopsLadder) break;
    }
    return best.take();
}

StepCopy filterCompress(const std::string& source, const PdfSettings& settings,
                        PdfCompressor& compressor) {
    const std::optional<std::string> copy = tempURL("pdf");
    if (!copy) return {};
    const CompressOutcome outcome = compressor.compress(source, *copy, settings);
    if (outcome != CompressOutcome::written) {
        removeQuietly(*copy);
        return {std::nullopt, outcome == CompressOutcome::stopped};
    }
    return {smallerOrNil(*copy, source)};
}

bool imageHasTransparency(const DocumentReading::ImageFacts& facts) {
    if (!facts.header.hasAlphaChannel) return false;
    return !facts.probeAlpha || *facts.probeAlpha < opaqueAlpha;
}

StepCopy encodeStep(const std::string& source, const ImageStep& step,
                    ImageCodec::Encoding encoding) {
    const std::optional<std::string> copy =
        tempURL(encoding == ImageCodec::Encoding::png ? "png" : "jpg");
    if (!copy) return {};
    const DocumentReading::Ending ending =
        DocumentReading::writeImageCopy(source, *copy, step.maxPixelSize, encoding, step.quality);
    if (ending != DocumentReading::Ending::finished) {
        removeQuietly(*copy);
        return {std::nullopt, ending == DocumentReading::Ending::timedOut};
    }
    return {smallerOrNil(*copy, source)};
}

}  // namespace

const std::array<PdfSettings, 5>& pdfLadder() {
    static const std::array<PdfSettings, 5> steps = {
        PdfSettings{PresetPdfSettings{}},
        PdfSettings{ImagePdfSettings{0.6, 120, 2000}},
        PdfSettings{ImagePdfSettings{0.5, 100, 1600}},
        PdfSettings{ImagePdfSettings{0.42, 80, 1300}},
        PdfSettings{ImagePdfSettings{0.38, 72, 1100}},
    };
    return steps;
}

const std::array<ImageStep, 5>& pngSteps() {
    static const std::array<ImageStep, 5> steps = {{
        {3000, 1.0},
        {2400, 1.0},
        {1800, 1.0},
        {1400, 1.0},
        {1000, 1.0},
    }};
    return steps;
}

const std::array<ImageStep, 6>& jpegSteps() {
    static const std::array<ImageStep, 6> steps = {{
        {std::nullopt, 0.85},
        {3000, 0.8},
        {2400, 0.72},
        {1800, 0.62},
        {1400, 0.52},
        {1000, 0.45},
    }};
    return steps;
}

std::optional<std::string> compressPDF(const std::string& path,
                                       std::optional<std::int64_t> targetBytes,
                                       PdfCompressor& compressor) {
    if (!FileChecks::isRegularFile(path)) return std::nullopt;
    const auto step = [&](const PdfSettings& settings) {
        return filterCompress(path, settings, compressor);
    };
    if (targetBytes) {
        if (fileSize(path) <= *targetBytes) return std::nullopt;
        return flushed(runLadder(pdfLadder(), *targetBytes, step));
    }
    StepCopy preset = step(pdfLadder()[0]);
    if (preset.copy || preset.stopsLadder) return flushed(preset.copy);
    return flushed(step(pdfLadder()[1]).copy);
}

std::optional<std::string> compressPDF(const std::string& path,
                                       std::optional<std::int64_t> targetBytes) {
    static GhostscriptPdfCompressor ghostscript;
    return compressPDF(path, targetBytes, ghostscript);
}

std::optional<std::string> resizeImage(const std::string& path,
                                       std::optional<std::int64_t> targetBytes,
                                       double /*maxDimension*/, double /*quality*/) {
    const std::optional<DocumentReading::ImageFacts> facts =
        DocumentReading::imageFacts(path, transparencyProbeSize).value;
    if (!facts || facts->header.imageCount > 1) return std::nullopt;
    const std::int64_t target = targetBytes.value_or(std::numeric_limits<std::int64_t>::max());
    if (imageHasTransparency(*facts)) {
        return flushed(runLadder(pngSteps(), target, [&](const ImageStep& step) {
            return encodeStep(path, step, ImageCodec::Encoding::png);
        }));
    }
    return flushed(runLadder(jpegSteps(), target, [&](const ImageStep& step) {
        return encodeStep(path, step, ImageCodec::Encoding::jpeg);
    }));
}

}  // namespace qv::FileProcessor

#include "capture/FileProcessor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "platform/DocumentReading.h"
#include "platform/FileChecks.h"
#include "platform/GhostscriptPdfCompressor.h"
#include "platform/FileSystem.h"
#include "platform/TemporaryItems.h"
#include "support/Path.h"
#include "support/ProductNames.h"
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

// The private folder one call works in: every copy is made in it, and it is removed with what is
// left in it when the call ends, unless the copy it returns is kept in it.
class Workspace {
public:
    Workspace()
        : path_(TemporaryItems::createPrivateFolder(std::string(ProductNames::shrinkFolderPrefix) +
                                                    makeUuid())) {}
    ~Workspace() {
        if (path_ && !kept_) FileSystem::local()->removeAll(*path_);
    }
    Workspace(const Workspace&) = delete;
    Workspace& operator=(const Workspace&) = delete;

    // A new empty file for a copy, or none when it cannot be made.
    std::optional<std::string> newCopy(const char* extension) const {
        if (!path_) return std::nullopt;
        return TemporaryItems::createPrivateFile(*path_, makeUuid() + "." + extension);
    }
    // Leaves the folder in place for the copy returned from it.
    void keep() { kept_ = true; }

private:
    std::optional<std::string> path_;
    bool kept_ = false;
};

// The copy when it is above 0 bytes and below the source's size; otherwise it is removed.
std::optional<std::string> smallerOrNil(const std::string& copy, const std::string& source) {
    const std::int64_t size = fileSize(copy);
    if (size > 0 && size < fileSize(source)) return copy;
    removeQuietly(copy);
    return std::nullopt;
}

// The copy once it has the source's permission bits and is on disk: the caller deletes the
// source after filing the copy, so a crash must not find both gone. A copy that cannot be
// finished so is removed and not given.
std::optional<std::string> finished(std::optional<std::string> copy, const std::string& source) {
    if (!copy) return copy;
    struct stat status {};
    const int descriptor = ::open(copy->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const bool onDisk = descriptor >= 0 && ::stat(source.c_str(), &status) == 0 &&
                        ::fchmod(descriptor, status.st_mode & 0777) == 0 &&
                        ::fsync(descriptor) == 0;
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

// What one step of a ladder gave: a smaller copy or none, whether it wrote a copy at all, and
// whether the source ran out of time or memory, in which case the later steps (the same work at
// other settings) are not tried.
struct StepCopy {
    std::optional<std::string> copy;
    bool written = false;
    bool stopsLadder = false;
};

// What a ladder gave: the copy it chose, and whether any step wrote a copy.
struct LadderCopy {
    std::optional<std::string> copy;
    bool written = false;
};

// Runs `makeCopy(step)` for each step until a copy is within the target.
template <typename Step, std::size_t N, typename MakeCopy>
LadderCopy runLadder(const std::array<Step, N>& steps, std::int64_t target, MakeCopy makeCopy) {
    SmallestCopy best;
    bool written = false;
    for (const Step& step : steps) {
        const StepCopy made = makeCopy(step);
        written = written || made.written;
        if (made.copy) {
            if (fileSize(*made.copy) <= target) return {made.copy, true};
            best.offer(*made.copy);
        }
        if (made.stopsLadder) break;
    }
    return {best.take(), written};
}

// The outcome of a ladder whose copy, if any, is finished and kept in `workspace`.
Shrunk outcomeOf(const LadderCopy& made, const std::string& source, Workspace& workspace) {
    if (const std::optional<std::string> copy = finished(made.copy, source)) {
        workspace.keep();
        return {Outcome::smaller, copy};
    }
    return {made.written ? Outcome::notSmaller : Outcome::failed, std::nullopt};
}

StepCopy filterCompress(const std::string& source, const PdfSettings& settings,
                        PdfCompressor& compressor, const Workspace& workspace) {
    const std::optional<std::string> copy = workspace.newCopy("pdf");
    if (!copy) return {};
    const CompressOutcome outcome = compressor.compress(source, *copy, settings);
    if (outcome != CompressOutcome::written) {
        removeQuietly(*copy);
        return {std::nullopt, false, outcome == CompressOutcome::stopped};
    }
    return {smallerOrNil(*copy, source), true};
}

bool imageHasTransparency(const DocumentReading::ImageFacts& facts) {
    if (!facts.header.hasAlphaChannel) return false;
    return !facts.probeAlpha || *facts.probeAlpha < opaqueAlpha;
}

StepCopy encodeStep(const std::string& source, const ImageStep& step,
                    ImageCodec::Encoding encoding, const Workspace& workspace) {
    const std::optional<std::string> copy =
        workspace.newCopy(encoding == ImageCodec::Encoding::png ? "png" : "jpg");
    if (!copy) return {};
    const DocumentReading::Ending ending =
        DocumentReading::writeImageCopy(source, *copy, step.maxPixelSize, encoding, step.quality);
    if (ending != DocumentReading::Ending::finished) {
        removeQuietly(*copy);
        return {std::nullopt, false, ending == DocumentReading::Ending::timedOut};
    }
    return {smallerOrNil(*copy, source), true};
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

void release(const std::string& copy) {
    const std::string folder = Path::parent(copy);
    // Only a folder this module made: one of its names, directly in the temporary folder.
    const std::string temporary = TemporaryItems::temporaryDirectory();
    if (!Path::lastComponent(folder).starts_with(ProductNames::shrinkFolderPrefix) ||
        Path::parent(folder) != FileChecks::resolved(temporary).value_or(temporary))
        return;
    FileSystem::local()->removeAll(folder);
}

Shrunk compressPDF(const std::string& path, std::optional<std::int64_t> targetBytes,
                   PdfCompressor& compressor) {
    if (!FileChecks::isRegularFile(path)) return {};
    if (targetBytes && fileSize(path) <= *targetBytes) return {Outcome::fits, std::nullopt};
    Workspace workspace;
    const auto step = [&](const PdfSettings& settings) {
        return filterCompress(path, settings, compressor, workspace);
    };
    if (targetBytes) return outcomeOf(runLadder(pdfLadder(), *targetBytes, step), path, workspace);
    StepCopy made = step(pdfLadder()[0]);
    if (!made.copy && !made.stopsLadder) {
        const bool presetWritten = made.written;
        made = step(pdfLadder()[1]);
        made.written = made.written || presetWritten;
    }
    return outcomeOf({made.copy, made.written}, path, workspace);
}

Shrunk compressPDF(const std::string& path, std::optional<std::int64_t> targetBytes) {
    static GhostscriptPdfCompressor ghostscript;
    return compressPDF(path, targetBytes, ghostscript);
}

Shrunk resizeImage(const std::string& path, std::optional<std::int64_t> targetBytes,
                   double /*maxDimension*/, double /*quality*/) {
    if (!FileChecks::isRegularFile(path)) return {};
    if (targetBytes && fileSize(path) <= *targetBytes) return {Outcome::fits, std::nullopt};
    const std::optional<DocumentReading::ImageFacts> facts =
        DocumentReading::imageFacts(path, transparencyProbeSize).value;
    if (!facts) return {};
    if (facts->header.imageCount > 1) return {Outcome::notSmaller, std::nullopt};
    const std::int64_t target = targetBytes.value_or(std::numeric_limits<std::int64_t>::max());
    Workspace workspace;
    const ImageCodec::Encoding encoding =
        imageHasTransparency(*facts) ? ImageCodec::Encoding::png : ImageCodec::Encoding::jpeg;
    const auto step = [&](const ImageStep& imageStep) {
        return encodeStep(path, imageStep, encoding, workspace);
    };
    return outcomeOf(encoding == ImageCodec::Encoding::png ? runLadder(pngSteps(), target, step)
                                                           : runLadder(jpegSteps(), target, step),
                     path, workspace);
}

}  // namespace qv::FileProcessor

// Size ratio (copy / source) and time of each shrink, for a 5 MB scanned PDF (two pages of
// printed text scanned in colour at 300 dpi, JPEG quality 75) and a 12-megapixel JPEG photo
// (quality 92, about 5 MB), both generated on first use.
//   PdfStep/<n>      one step of the PDF ladder (0: the "reduce file size" preset, 1-4: the
//                    image settings from 0.6/120/2000 down to 0.38/72/1100)
//   CompressPdf/<t>  the whole PDF shrink with a target of t bytes (0: no target)
//   JpegStep/<n>     one step of the JPEG ladder (0: full size at 0.85 ... 5: 1000 px at 0.45)
//   ResizeImage/<t>  the whole image shrink with a target of t bytes (0: no target)
// Counters: ratio = copy size / source size (0 when no copy came back), source_MB, copy_MB.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

#include "capture/FileProcessor.h"
#include "core/packing_fixtures.h"
#include "platform/DocumentReading.h"
#include "platform/GhostscriptPdfCompressor.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

struct Inputs {
    PackingFixtures::ScratchFolder folder;
    std::string pdf = folder.file("scan.pdf");
    std::string jpeg = folder.file("photo.jpg");

    Inputs() {
        constexpr int width = 2480;  // A4 at 300 dpi
        constexpr int height = 3508;
        PackingFixtures::writeScannedPdf(pdf,
                                         {PackingFixtures::scannedPageJpeg(width, height, 75, 1),
                                          PackingFixtures::scannedPageJpeg(width, height, 75, 2)},
                                         width, height, 3, 300);
        PackingFixtures::writeFile(jpeg, PackingFixtures::photoJpeg(4000, 3000, 92, 3, 1, 10));
    }
};

const Inputs& inputs() {
    static const Inputs made;
    return made;
}

double megabytes(std::uintmax_t bytes) {
    return static_cast<double>(bytes) / 1e6;
}

void report(benchmark::State& state, const std::string& source,
            const std::optional<std::string>& copy) {
    const std::uintmax_t sourceSize = fs::file_size(source);
    const std::uintmax_t copySize = copy ? fs::file_size(*copy) : 0;
    state.counters["source_MB"] = megabytes(sourceSize);
    state.counters["copy_MB"] = megabytes(copySize);
    state.counters["ratio"] = static_cast<double>(copySize) / static_cast<double>(sourceSize);
}

void removeCopy(const std::optional<std::string>& copy) {
    if (copy) FileProcessor::release(*copy);
}

std::optional<std::int64_t> targetOf(const benchmark::State& state) {
    return state.range(0) == 0 ? std::nullopt : std::optional<std::int64_t>(state.range(0));
}

// Times `shrink` (which returns a copy or nothing) and reports the last copy it made.
template <typename Shrink>
void measureWhole(benchmark::State& state, const std::string& source, Shrink shrink) {
    std::optional<std::string> copy;
    for (auto _ : state) {
        removeCopy(copy);
        copy = shrink(source);
    }
    report(state, source, copy);
    removeCopy(copy);
}

// Times `makeStep` (which writes the copy at `copy` and says whether it could) and reports it.
template <typename MakeStep>
void measureStep(benchmark::State& state, const std::string& source, const std::string& copy,
                 MakeStep makeStep) {
    for (auto _ : state) {
        PackingFixtures::writeFile(copy, "");
        if (!makeStep()) {
            state.SkipWithError("the step made no copy");
            return;
        }
    }
    report(state, source, copy);
}

void PdfStep(benchmark::State& state) {
    const Inputs& in = inputs();
    GhostscriptPdfCompressor ghostscript;
    const PdfSettings& step = FileProcessor::pdfLadder()[static_cast<std::size_t>(state.range(0))];
    const std::string copy = in.folder.file("step.pdf");
    measureStep(state, in.pdf, copy, [&] {
        return ghostscript.compress(in.pdf, copy, step) == CompressOutcome::written;
    });
}
BENCHMARK(PdfStep)->DenseRange(0, 4)->Iterations(2)->Unit(benchmark::kMillisecond);

void CompressPdf(benchmark::State& state) {
    measureWhole(state, inputs().pdf, [&](const std::string& source) {
        return FileProcessor::compressPDF(source, targetOf(state)).copy;
    });
}
BENCHMARK(CompressPdf)
    ->Arg(0)
    ->Arg(2'000'000)
    ->Arg(1)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void JpegStep(benchmark::State& state) {
    const Inputs& in = inputs();
    const FileProcessor::ImageStep& step =
        FileProcessor::jpegSteps()[static_cast<std::size_t>(state.range(0))];
    const std::string copy = in.folder.file("step.jpg");
    measureStep(state, in.jpeg, copy, [&] {
        return DocumentReading::writeImageCopy(in.jpeg, copy, step.maxPixelSize,
                                               ImageCodec::Encoding::jpeg,
                                               step.quality) == DocumentReading::Ending::finished;
    });
}
BENCHMARK(JpegStep)->DenseRange(0, 5)->Iterations(3)->Unit(benchmark::kMillisecond);

void ResizeImage(benchmark::State& state) {
    measureWhole(state, inputs().jpeg, [&](const std::string& source) {
        return FileProcessor::resizeImage(source, targetOf(state), 2200, 0.7).copy;
    });
}
BENCHMARK(ResizeImage)
    ->Arg(0)
    ->Arg(2'000'000)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

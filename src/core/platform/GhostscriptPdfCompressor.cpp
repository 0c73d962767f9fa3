#include "platform/GhostscriptPdfCompressor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/DocumentReading.h"

namespace qv {
namespace {

// Ghostscript reads "%" in the output name as a page-number pattern.
std::string literalOutputName(const std::string& path) {
    std::string escaped;
    for (const char c : path) {
        escaped += c;
        if (c == '%') escaped += '%';
    }
    return escaped;
}

// The image resolution that also keeps a page-filling image within `maxPixelSize` pixels on the
// longest page: pdfwrite downsamples by resolution only.
int effectiveResolution(const ImagePdfSettings& settings, double longestSidePoints) {
    int resolution = settings.resolution;
    if (longestSidePoints > 0.0) {
        const double capped = settings.maxPixelSize * 72.0 / longestSidePoints;
        resolution = std::min(resolution, static_cast<int>(std::floor(capped)));
    }
    return std::max(resolution, 1);
}

// pdfwrite takes its JPEG quality as a factor on the standard quantisation tables (1.0 is the
// tables as they stand, quality 50), not as a 1-100 quality: this is the same scaling the
// common JPEG library applies to a quality.
double quantisationFactor(double quality) {
    const double percent = std::clamp(quality * 100.0, 1.0, 100.0);
    const double scale = percent < 50.0 ? 5000.0 / percent : 200.0 - 2.0 * percent;
    return scale / 100.0;
}

// PostScript that sets the JPEG quality of colour and grey images. Built from numbers only.
std::string jpegQualityProgram(double quality) {
    char factor[32];
    std::snprintf(factor, sizeof factor, "%.3f", quantisationFactor(quality));
    const std::string dictionary = std::string("<< /QFactor ") + factor +
                                   " /Blend 1 /HSamples [2 1 1 2] /VSamples [2 1 1 2] >>";
    return "<< /ColorImageDict " + dictionary + " /GrayImageDict " + dictionary +
           " >> setdistillerparams";
}

std::vector<std::string> imageArguments(int resolution) {
    const std::string dpi = std::to_string(resolution);
    std::vector<std::string> arguments;
    for (const char* kind : {"Color", "Gray"}) {
        const std::string prefix = std::string("-d") + kind + "Image";
        arguments.push_back(std::string("-dDownsample") + kind + "Images=true");
        arguments.push_back(std::string("-dAutoFilter") + kind + "Images=false");
        arguments.push_back(prefix + "Filter=/DCTEncode");
        arguments.push_back(prefix + "DownsampleType=/Bicubic");
        arguments.push_back(prefix + "DownsampleThreshold=1.0");
        arguments.push_back(prefix + "Resolution=" + dpi);
    }
    return arguments;
}

}  // namespace

GhostscriptPdfCompressor::GhostscriptPdfCompressor(std::string program,
                                                   std::chrono::milliseconds timeout)
    : program_(std::move(program)), timeout_(timeout) {}

CompressOutcome GhostscriptPdfCompressor::compress(const std::string& source,
                                                   const std::string& destination,
                                                   const PdfSettings& settings) {
    const DocumentReading::Read<std::optional<double>> longestSide =
        DocumentReading::pdfLongestPageSide(source);
    if (longestSide.ending == DocumentReading::Ending::timedOut) return CompressOutcome::stopped;
    if (!longestSide.value) return CompressOutcome::failed;

    std::error_code inputError;
    std::error_code outputError;
    // An absolute path can never be read as one of Ghostscript's switches ("-...", "@file"), a
    // device ("%pipe%...") or a pipe ("|...").
    const std::string input = std::filesystem::absolute(source, inputError).string();
    const std::string output = std::filesystem::absolute(destination, outputError).string();
    if (inputError || outputError) return CompressOutcome::failed;

    std::vector<std::string> arguments = {"-q",
                                          "-dSAFER",
                                          "-dBATCH",
                                          "-dNOPAUSE",
                                          "-dNOPROMPT",
                                          "-sDEVICE=pdfwrite",
                                          "-dPassThroughJPEGImages=false",
                                          "-dPassThroughJPXImages=false"};
    arguments.push_back("-sOutputFile=" + literalOutputName(output));
    if (std::holds_alternative<PresetPdfSettings>(settings)) {
        arguments.push_back("-dPDFSETTINGS=/ebook");
    } else {
        const auto& own = std::get<ImagePdfSettings>(settings);
        for (std::string& argument : imageArguments(effectiveResolution(own, *longestSide.value))) {
            arguments.push_back(std::move(argument));
        }
        arguments.push_back("-c");
        arguments.push_back(jpegQualityProgram(own.quality));
    }
    arguments.push_back("-f");
    arguments.push_back(input);
    // Ghostscript may read the source and write the copy, nothing else of the user's.
    const DocumentReading::Read<int> run = DocumentReading::runProgram(
        program_, arguments, {timeout_, addressSpaceBytes}, input, output);
    if (run.ending == DocumentReading::Ending::timedOut) return CompressOutcome::stopped;
    const bool written = run.ending == DocumentReading::Ending::finished && run.value == 0;
    return written ? CompressOutcome::written : CompressOutcome::failed;
}

}  // namespace qv

/*
 * Works out the name a file is filed under, makes a smaller copy of a PDF or image, and words the
 * result for the user. The pieces keep no state and call one another little, so the caller joins
 * them: `shrinkTarget` gives the size for `shrunkCopy`, the two byte sizes go to `savingPercent`,
 * and its result goes into a summary. Failures come back as plain values, 0 for a size and none
 * for a copy or a saving, which the later steps accept.
 */
#include "controller/FilingSteps.h"

#include <sys/stat.h>

#include <ctime>

#include "capture/FeatureExtractor.h"
#include "capture/FileProcessor.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::FilingSteps {
namespace {

// The pattern must not be empty, since an empty one matches everywhere and the loop might not end.
void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    // The search goes on behind the inserted text. Otherwise a replacement that contains the
    // pattern, such as a file named "{name}", would be replaced for ever.
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
    }
}

// The path goes along with the lowercased extension, so the kind need not rest on the extension
// alone.
FileKind kindOf(const std::string& path) {
    return FeatureExtractor::kind(Text::lowercased(Path::extension(path)), path);
}

}  // namespace

std::string dateStamp(TimePoint now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // The reentrant form fills the caller's own struct; plain `localtime` shares one between
    // threads.
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string nameFromTemplate(std::string_view typed, std::string_view date,
                             std::string_view folderName, std::string_view fileName) {
    std::string name(typed);
    // The order shows when a value holds a placeholder itself: a folder called "{name}" is filled
    // in by the last pass, while "{date}" in a file's name stays as it is.
    replaceAll(name, "{date}", date);
    replaceAll(name, "{folder}", folderName);
    replaceAll(name, "{name}", fileName);
    return std::string(Text::trimmedBlanks(name));
}

std::int64_t byteSize(const std::string& path) {
    struct stat status {};
    // An empty file and an unreadable one both give 0, and `savingPercent` reports no saving for
    // either.
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_size;
}

bool isShrinkable(const std::string& path) {
    const FileKind kind = kindOf(path);
    return kind == FileKind::pdf || kind == FileKind::image;
}

std::int64_t shrinkTarget(std::int64_t megabytes) {
    // A setting of 5 gives 5,000,000 bytes; 0 and negative settings give 1, so the target is
    // always positive.
    return megabytes < 1 ? 1 : megabytes * 1'000'000;
}

std::optional<std::string> shrunkCopy(const std::string& path, std::int64_t targetBytes) {
    switch (kindOf(path)) {
        case FileKind::image:
            return FileProcessor::resizeImage(path, targetBytes, imageMaxDimension, imageQuality);
        case FileKind::pdf:
            return FileProcessor::compressPDF(path, targetBytes);
        default:
            return std::nullopt;
    }
}

// For example, "/docs/scan.png" with the copy "/tmp/a.jpg" gives "/docs/scan.jpg". A copy without
// an extension gives the bare stem, with no dot left at the end.
std::string standInOrigin(const std::string& original, const std::string& copy) {
    const std::string extension = Path::extension(copy);
    const std::string stem = Path::removingExtension(Path::lastComponent(original));
    return Path::appending(Path::parent(original),
                           extension.empty() ? stem : stem + "." + extension);
}

std::optional<int> savingPercent(std::int64_t before, std::int64_t after) {
    // This also keeps the division below from a zero `before`, since a positive `after` is then
    // never smaller.
    if (after <= 0 || after >= before) return std::nullopt;
    // The cast cuts off the fraction: 3000 bytes shrunk to 2000 save 33.3 percent, shown as 33.
    return static_cast<int>((1.0 - static_cast<double>(after) / static_cast<double>(before)) *
                            100.0);
}

std::string filedSummary(std::string_view displayPath, std::optional<int> saving,
                         bool shrinkMadeNothing) {
    std::string text = "Filed to " + std::string(displayPath);
    // A saving wins over `shrinkMadeNothing`, so the two endings never appear together.
    if (saving) {
        text += ", " + std::to_string(*saving) + "% smaller";
    } else if (shrinkMadeNothing) {
        text += ", already as small as it goes";
    }
    return text;
}

std::string unzippedSummary(std::size_t items, std::string_view displayPath) {
    return "Unzipped " + std::to_string(items) + (items == 1 ? " item into " : " items into ") +
           std::string(displayPath);
}

std::string partlyUnzipped(std::size_t items, std::string_view displayPath,
                           std::string_view reason) {
    return unzippedSummary(items, displayPath) +
           ", then stopped; filing the zip again files the rest. " + std::string(reason);
}

std::string batchSummary(std::size_t files, std::string_view displayPath,
                         std::optional<int> saving) {
    std::string text = "Filed " + std::to_string(files) + " files to " + std::string(displayPath);
    if (saving) text += ", " + std::to_string(*saving) + "% smaller";
    return text;
}

}  // namespace qv::FilingSteps

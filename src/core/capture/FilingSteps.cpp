/*
 * Works out the new name of a filed document, has it shrunk by kind, files the copy in its place
 * and words the result. The functions keep no state of their own and pass plain values on:
 * `shrinkTarget` gives the limit `shrunkCopy` takes, `fileStandIn` files the copy that comes back,
 * and `savingPercent` gives the figure the summaries show. `isShrinkable` and `shrunkCopy` both
 * decide through `kindOf`, so they agree on what can shrink. In `fileStandIn` the order matters:
 * the original is checked, the step is noted in the store, and then the copy moves.
 */
#include "capture/FilingSteps.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <memory>

#include "capture/FeatureExtractor.h"
#include "platform/FileSystem.h"
#include "support/Counted.h"
#include "support/FailureLog.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv::FilingSteps {
namespace {

void replaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    // The search resumes after the inserted text, so a replacement that contains the pattern is
    // not expanded again and the loop ends. The pattern must not be empty, since an empty one
    // matches at every position and the text would grow without end.
    for (std::size_t at = text.find(pattern); at != std::string::npos;
         at = text.find(pattern, at + replacement.size())) {
        text.replace(at, pattern.size(), replacement);
    }
}

FileKind kindOf(const std::string& path) {
    return FeatureExtractor::kind(Text::lowercased(Path::extension(path)), path);
}

}  // namespace

std::string dateStamp(TimePoint now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // `localtime_r` fills the caller's own struct, so calls from several threads don't overwrite
    // each other's date.
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

std::string nameFromTemplate(std::string_view typed, std::string_view date,
                             std::string_view folderName, std::string_view fileName) {
    std::string name(typed);
    // Each pass also scans what earlier passes inserted: with "{folder}" typed, a folder called
    // "{name}" ends up as the file's name, while a file name containing "{date}" stays as it is.
    replaceAll(name, "{date}", date);
    replaceAll(name, "{folder}", folderName);
    replaceAll(name, "{name}", fileName);
    return std::string(Text::trimmedBlanks(name));
}

std::int64_t byteSize(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return 0;
    return status.st_size;
}

bool isShrinkable(const std::string& path) {
    const FileKind kind = kindOf(path);
    return kind == FileKind::pdf || kind == FileKind::image;
}

std::int64_t shrinkTarget(std::int64_t megabytes) {
    // 5 gives 5,000,000. The 1 byte for 0 or less is a limit a real copy won't meet, so the ladder
    // runs on and its smallest copy is used.
    return megabytes < 1 ? 1 : megabytes * 1'000'000;
}

FileProcessor::Shrunk shrunkCopy(const std::string& path, std::int64_t targetBytes) {
    switch (kindOf(path)) {
        case FileKind::image:
            return FileProcessor::resizeImage(path, targetBytes, imageMaxDimension, imageQuality);
        case FileKind::pdf:
            return FileProcessor::compressPDF(path, targetBytes);
        default:
            // A default `Shrunk` holds `failed` and no copy.
            return {};
    }
}

std::string standInOrigin(const std::string& original, const std::string& copy) {
    // "/in/scan.png" with a copy ending in ".jpg" gives "/in/scan.jpg"; the copy's own folder and
    // name are dropped.
    const std::string extension = Path::extension(copy);
    const std::string stem = Path::removingExtension(Path::lastComponent(original));
    return Path::appending(Path::parent(original),
                           extension.empty() ? stem : stem + "." + extension);
}

std::optional<std::string> writeNewFile(const std::string& folder, const std::string& name,
                                        std::string_view bytes) {
    const std::shared_ptr<const FileSystem> files = FileSystem::local();
    // Another writer may take the free name first: the exclusive create then fails, and the next
    // free name is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = Path::appending(folder, files->freeName(folder, name, true));
        const int descriptor =
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            // Only a taken name is worth another try; an error such as a missing folder would meet
            // the next name too.
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        std::size_t done = 0;
        // One `write` may take fewer bytes than asked, so `done` marks where the next one starts.
        // Empty `bytes` skip the loop and leave an empty file.
        while (done < bytes.size()) {
            const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) break;
            done += static_cast<std::size_t>(wrote);
        }
        // A flush that fails counts as a failed write, because some disk errors only show up here.
        const bool written = done == bytes.size() && ::fsync(descriptor) == 0;
        ::close(descriptor);
        if (written) return path;
        ::unlink(path.c_str());
        return std::nullopt;
    }
    return std::nullopt;
}

FilingEvent fileStandIn(FileMover& mover, Store& store, const std::string& copy,
                        const std::string& original, const std::optional<FileStamp>& shrunkFrom,
                        const IndexedFolder& folder, const std::optional<std::string>& name,
                        TimePoint now) {
    // Throws before anything is noted, so a refusal leaves no note to clear.
    mover.requireUnchanged(original, shrunkFrom);
    const std::string origin = standInOrigin(original, copy);
    store.noteStandIn({copy, original, origin, now});
    try {
        // The original was found whole and unchanged just now; the copy is this application's.
        return mover.file(copy, folder, name, origin, FileMover::SettleCheck::skipped);
    } catch (...) {
        // An error from the store is caught here so that the `throw` below still passes on the
        // mover's own error, which `isStillBeingWritten` needs to recognise.
        try {
            store.clearStandIn(copy);
        } catch (const std::exception& error) {
            // The next start finds the copy unfiled and drops the note.
            logFailure("Couldn't clear the note of a smaller copy that was not filed", error);
        }
        throw;
    }
}

bool isStillBeingWritten(const std::exception& error) {
    // The pointer form of the cast gives null for another type of error instead of throwing.
    const auto* moveError = dynamic_cast<const FileMover::MoveError*>(&error);
    return moveError != nullptr && moveError->kind() == FileMover::MoveError::Kind::stillBeingWritten;
}

std::optional<int> savingPercent(std::int64_t before, std::int64_t after) {
    // Past this check `before` is above 0, so the division is sound.
    if (after <= 0 || after >= before) return std::nullopt;
    // The cast drops the fraction: 1000 to 333 bytes gives 66, and 1000 to 995 gives 0, which
    // still counts as a saving.
    return static_cast<int>((1.0 - static_cast<double>(after) / static_cast<double>(before)) *
                            100.0);
}

std::string filedSummary(std::string_view displayPath, std::optional<int> saving,
                         std::optional<FileProcessor::Outcome> shrink) {
    std::string text = "Filed to " + std::string(displayPath);
    // A saving is worded first, whatever `shrink` holds.
    if (saving) return text + ", " + std::to_string(*saving) + "% smaller";
    if (!shrink) return text;
    switch (*shrink) {
        case FileProcessor::Outcome::fits:
            return text + ", already small enough";
        case FileProcessor::Outcome::notSmaller:
            return text + ", already as small as it goes";
        case FileProcessor::Outcome::failed:
            return text + " as it was: Wendix couldn't shrink it";
        // Reached when a smaller copy was made but no saving was given; the plain text is used.
        case FileProcessor::Outcome::smaller:
            break;
    }
    return text;
}

std::string unzippedSummary(std::size_t items, std::string_view displayPath) {
    return "Unzipped " + Counted::phrase(static_cast<std::int64_t>(items), "item", "items") +
           " into " + std::string(displayPath);
}

std::string partlyUnzipped(std::size_t items, std::string_view displayPath,
                           std::string_view reason) {
    // `reason` follows a full stop unchanged, so it should read as a sentence of its own.
    return unzippedSummary(items, displayPath) +
           ", then stopped; filing the zip again files the rest. " + std::string(reason);
}

std::string batchSummary(std::size_t files, std::string_view displayPath,
                         std::optional<int> saving) {
    std::string text = "Filed " +
                       Counted::phrase(static_cast<std::int64_t>(files), "file", "files") + " to " +
                       std::string(displayPath);
    if (saving) text += ", " + std::to_string(*saving) + "% smaller";
    return text;
}

}  // namespace qv::FilingSteps

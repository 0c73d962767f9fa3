/*
 * Files a batch of waiting files into one folder and reports the result as data instead of
 * throwing on a failed move or unpacking. The batch loop sends a zip through the unpacking step
 * and takes any other file through reading, shrinking, naming and moving, in that order. Each
 * file's result is added to one shared outcome, so a failure leaves the rest of the batch to go
 * on. The same outcome is later turned into the sentence shown to the user.
 */
#include "capture/BatchFiling.h"

#include <exception>

#include "capture/FeatureExtractor.h"
#include "capture/FilingSteps.h"
#include "support/Counted.h"
#include "support/Path.h"
#include "support/Text.h"
#include "text/Tokenizer.h"

namespace qv::BatchFiling {
namespace {

// The features' words as learning takes them: each entity's tokens in turn, then the tokens.
void appendWords(const FileFeatures& features, std::vector<std::string>& words) {
    for (const std::string& entity : features.entities) {
        for (std::string& token : Tokenizer::tokens(entity)) words.push_back(std::move(token));
    }
    words.insert(words.end(), features.tokens.begin(), features.tokens.end());
}

// True when the mover failed because the file was gone.
bool wasGone(const std::exception& error) {
    // The pointer form of the cast gives null for an exception of another type, so any other
    // failure counts as not gone.
    const auto* moveError = dynamic_cast<const FileMover::MoveError*>(&error);
    return moveError != nullptr && moveError->kind() == FileMover::MoveError::Kind::sourceMissing;
}

}  // namespace

ZipOutcome unpackZip(const std::string& zip, const IndexedFolder& folder, FileMover& mover,
                     ZipUnpacker::Progress progress) {
    // The progress is moved into the outcome first and unpacked into from there, so items filed
    // before an exception are still in what the caller gets back.
    ZipOutcome outcome{std::move(progress), std::nullopt};
    try {
        // The stamp has to be taken before unpacking starts, since it is what the zip is compared
        // with afterwards.
        const std::optional<FileStamp> before = FileStamp::of(zip);
        ZipUnpacker::unpack(zip, folder, mover, outcome.progress);
        // What was unpacked is all the zip holds only when it is the same zip still.
        mover.requireUnchanged(zip, before);
    } catch (const std::exception& error) {
        outcome.error = error.what();
        outcome.stillBeingWritten = FilingSteps::isStillBeingWritten(error);
    }
    return outcome;
}

Outcome run(const Run& run, FileMover& mover, Store& store, const Clock& clock) {
    Outcome outcome;
    std::size_t documentsRead = 0;
    for (const std::string& file : run.files) {
        const std::string ownName = Path::removingExtension(Path::lastComponent(file));
        if (ZipUnpacker::isZip(file)) {
            const auto progress = run.zipProgress.find(file);
            ZipOutcome zip = unpackZip(
                file, run.destination, mover,
                progress == run.zipProgress.end() ? ZipUnpacker::Progress{} : progress->second);
            const auto& events = zip.progress.events;
            // Counted before the error is looked at, because an unpacking that stopped halfway has
            // still filed items.
            outcome.filed += events.size();
            if (!events.empty()) {
                outcome.lastMoved = events.back().movedToPath;
                outcome.filedNames.push_back(ownName);
            }
            if (zip.error) {
                // One still being written is not one that cannot be opened: it is told as a file
                // that could not be moved yet.
                (zip.stillBeingWritten ? outcome.failedMoves : outcome.failedZips)
                    .push_back({file, *zip.error});
            } else {
                // Only a zip without an error leaves the queue and goes to the trash; a failed one
                // is in neither list, so its remaining items are not lost.
                outcome.handled.push_back(file);
                outcome.toTrash.push_back(file);
            }
            // This moves the zip's outcome away, and `events` refers into it, so it has to stay
            // the last step of the branch.
            outcome.zips.emplace(file, std::move(zip));
            continue;
        }

        std::optional<FileFeatures> features;
        // Read before the move, while the file is still at this path. The count rises only after
        // filing, so a document whose move fails uses up none of the three: if the first fails,
        // the fourth is still read.
        if (documentsRead < mostDocumentsRead)
            features = FeatureExtractor::features(file, run.maxTextChars);
        // Stamped before shrinking, so that it describes the file the copy was made from; filing
        // the copy needs it, and its size is the "before" figure (0 without a stamp).
        const std::optional<FileStamp> shrunkFrom = FileStamp::of(file);
        const std::int64_t before = shrunkFrom ? shrunkFrom->size : 0;
        // Without a copy, because shrinking is off or gave none, the original itself is moved
        // below.
        const std::optional<std::string> copy =
            run.shrink ? FilingSteps::shrunkCopy(file, run.targetBytes).copy : std::nullopt;
        const std::string name = run.nameTemplate.empty()
                                     ? ownName
                                     : FilingSteps::nameFromTemplate(run.nameTemplate, run.date,
                                                                     run.destination.name, ownName);
        // The try block covers one file, so an exception here ends that file's turn and not the
        // batch.
        try {
            const FilingEvent event =
                copy ? FilingSteps::fileStandIn(mover, store, *copy, file, shrunkFrom,
                                                run.destination, name, clock.now())
                     : mover.file(file, run.destination, name);
            ++outcome.filed;
            outcome.bytesBefore += before;
            outcome.bytesAfter += FilingSteps::byteSize(event.movedToPath);
            outcome.lastMoved = event.movedToPath;
            outcome.handled.push_back(file);
            outcome.filedNames.push_back(ownName);
            if (copy) outcome.standIns.push_back({file, *copy});
            if (features) {
                appendWords(*features, outcome.learnedTerms);
                ++documentsRead;
            }
        } catch (const std::exception& error) {
            // The copy was not filed, so it is given back here; after a success it is listed in
            // `standIns` for the caller instead.
            if (copy) FileProcessor::release(*copy);
            // A file that is gone cannot succeed later, so it also counts as handled and leaves
            // the queue; any other failure keeps the file waiting.
            if (wasGone(error)) {
                outcome.vanished.push_back(file);
                outcome.handled.push_back(file);
            } else {
                outcome.failedMoves.push_back({file, error.what()});
            }
        }
    }
    return outcome;
}

// Builds at most one sentence per kind of failure, in the order zips, moves, vanished files, and
// joins them with spaces. One failed zip and two vanished files give two sentences. A single file
// is named, while several are counted and only the first reason is given.
std::optional<std::string> problem(const Outcome& outcome) {
    std::vector<std::string> parts;
    const std::size_t zips = outcome.failedZips.size();
    if (zips == 1) {
        parts.push_back(
            "Wendix couldn't open one zip, so it's still in your inbox. Try opening it in Files.");
    } else if (zips > 1) {
        parts.push_back("Wendix couldn't open " + std::to_string(zips) +
                        " zips, so they're still in your inbox. Try opening them in Files.");
    }
    const std::size_t files = outcome.failedMoves.size();
    if (files == 1) {
        const Failure& failure = outcome.failedMoves.front();
        parts.push_back("Wendix couldn't move " + Path::lastComponent(failure.path) +
                        ", so it's still waiting: " + failure.reason);
    } else if (files > 1) {
        parts.push_back("Wendix couldn't move " +
                        Counted::phrase(static_cast<std::int64_t>(files), "file", "files") +
                        ", so they're still waiting: " + outcome.failedMoves.front().reason);
    }
    const std::size_t gone = outcome.vanished.size();
    if (gone == 1) {
        parts.push_back(Path::lastComponent(outcome.vanished.front()) +
                        " was no longer there, so it wasn't filed.");
    } else if (gone > 1) {
        parts.push_back(Counted::phrase(static_cast<std::int64_t>(gone), "file", "files") +
                        " were no longer there, so they weren't filed.");
    }
    if (parts.empty()) return std::nullopt;
    return Text::joined(parts, " ");
}

}  // namespace qv::BatchFiling

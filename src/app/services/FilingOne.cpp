// Filing the current file: adopting the destination into the index, unpacking a zip, naming and
// shrinking a document, moving it off the main thread and recording it (waiting for a document
// still being written), and everything a filing changes afterwards (the history, the folder's
// counters, the recent folders, the source rule, the folder's profile, the queue, the filed
// summary).

#include <QPointer>
#include <algorithm>
#include <exception>
#include <string_view>
#include <utility>

#include "bridge/PathText.h"
#include "capture/FilingSteps.h"
#include "capture/ZipUnpacker.h"
#include "places/FolderIndexer.h"
#include "places/FolderPaths.h"
#include "platform/FileChecks.h"
#include "platform/TemporaryItems.h"
#include "ranking/Sureness.h"
#include "services/Filing.h"
#include "support/FailureLog.h"
#include "support/Path.h"
#include "support/ProductNames.h"

namespace qv {
namespace {

// Gives the bare name: /in/scan.pdf becomes scan.
std::string stem(const std::string& file) {
    return Path::removingExtension(Path::lastComponent(file));
}

QString text(const std::string& value) {
    return QString::fromStdString(value);
}

}  // namespace

// Only the direct parent counts: a file in /a/b is held by /a/b but not by /a. Both paths are
// standardized, so that two spellings of one path compare equal.
bool Filing::holds(const IndexedFolder& folder, const std::string& file) {
    return Path::standardized(folder.path) == Path::standardized(Path::parent(file));
}

void Filing::fileCurrentTo(const QString& folderPath) {
    fileCurrent(suggestions_.folderForPath(toPath(folderPath)));
}

// A file that already lies in the chosen folder isn't moved; it only leaves the queue. Otherwise
// the folder is adopted before the checks for a running filing and a missing file, so it can enter
// the index even when nothing is filed. A zip goes to `unzipCurrent`, and a document goes to
// `moveFiling`, by way of a smaller copy when shrinking is on and possible.
void Filing::fileCurrent(const IndexedFolder& folder) {
    const auto current = currentFile();
    if (current && holds(folder, *current)) {
        if (isFiling_ || isBatchFiling_) return;
        queue_.remove({*current});
        startCurrentFile(true);
        return;
    }
    const std::optional<IndexedFolder> adopted = adoptDestination(folder);
    if (!adopted) return;
    if (isFiling_ || isBatchFiling_ || !current) return;
    // This filing takes the place of one that was waiting. Without this the old timer would still
    // run and could file into the folder chosen earlier.
    cancelFilingRetry();
    if (ZipUnpacker::isZip(*current)) {
        unzipCurrent(*current, *adopted);
        return;
    }

    FilingRequest request;
    // `source` is what gets moved and `original` is the queued file. They differ only once a
    // smaller copy has become the source.
    request.source = request.original = *current;
    request.into = *adopted;
    // Measured now, because the file will have left this path by the time the saving is worked
    // out.
    request.beforeSize = FilingSteps::byteSize(*current);
    if (settings().get(Settings::renameEnabled) && !renameText_.isEmpty()) {
        request.renameTo = FilingSteps::nameFromTemplate(
            renameText_.toStdString(), FilingSteps::dateStamp(services_.clock->now()),
            adopted->name, stem(*current));
    }
    // What the filing learns from and records is what the user saw when asking for it.
    if (std::vector<Suggestion> rows = suggestions_.displayResults(); !rows.empty())
        request.guess = std::move(rows.front());
    // The last features may belong to another file, so they are taken only when their path
    // matches. Without them, `completeFiling` has the filed document read for learning.
    if (const auto& features = suggestions_.lastFeatures(); features && features->path == *current)
        request.features = features;
    if (!preferences_.reduceSizeByDefault() || !FilingSteps::isShrinkable(*current)) {
        moveFiling(std::move(request));
        return;
    }
    request.shrunkFrom = FileStamp::of(*current);
    setFilingFlags(true, true, false);
    showStatus(QStringLiteral("Reducing…"));
    work_.run(
        [path = *current, target = FilingSteps::shrinkTarget(preferences_.reduceTargetMB())] {
            return FilingSteps::shrunkCopy(path, target);
        },
        [this, request = std::move(request)](FileProcessor::Shrunk shrunk) {
            // The captured request is const inside this lambda, so the changes go into a copy.
            // When no smaller copy came out, the source stays the original and only the shrink
            // outcome is added, for the summary.
            FilingRequest filing = request;
            filing.shrink = shrunk.outcome;
            if (shrunk.copy) {
                // The copy has a made-up name; the filed document keeps the caught file's.
                if (!filing.renameTo || filing.renameTo->empty())
                    filing.renameTo = stem(filing.original);
                filing.source = std::move(*shrunk.copy);
                filing.filedTemp = true;
            }
            moveFiling(std::move(filing));
        });
}

void Filing::moveFiling(FilingRequest request) {
    // Set before the flags, because setting them passes the moving file on to the queue.
    movingFile_ = request.original;
    setFilingFlags(true, false, false);
    noteFilingUnderWay();
    runInBackground(
        [request, mover = services_.mover, store = services_.store, clock = services_.clock] {
            FilingMove move;
            // A failure is caught here and carried in the result, so that `completeFiling` handles
            // both endings.
            try {
                move.event =
                    request.filedTemp
                        ? FilingSteps::fileStandIn(*mover, *store, request.source, request.original,
                                                   request.shrunkFrom, request.into,
                                                   request.renameTo, clock->now())
                        : mover->file(request.source, request.into, request.renameTo);
            } catch (const std::exception& error) {
                move.problem = error.what();
                // Judged while the exception is still at hand; after this block only its text is
                // left.
                move.stillBeingWritten = FilingSteps::isStillBeingWritten(error);
            }
            return move;
        },
        [this, request](FilingMove move) { completeFiling(request, std::move(move)); });
}

// Ends a document's filing. Without an event the file stays current and is either waited for or
// reported. With one, the original of a smaller copy is dealt with first, then the history, the
// folder's counters, the learning and the queue follow, and the busy flags are cleared near the
// end.
void Filing::completeFiling(const FilingRequest& request, FilingMove move) {
    movingFile_.reset();
    if (!move.event) {
        // The file stays current, with what went wrong.
        setFilingFlags(false, false, false);
        // The smaller copy isn't kept for another try: a retry starts again from the original in
        // `fileCurrent` and makes a new copy.
        if (request.filedTemp) FileProcessor::release(request.source);
        if (move.stillBeingWritten) {
            waitToFile(request, QString::fromStdString(move.problem));
        } else {
            reportProblem(text(move.problem));
        }
        return;
    }
    const FilingEvent& event = *move.event;
    // The filed copy stands in for the original, which goes to the trash, never away for good.
    std::optional<std::string> trashRefusal;
    if (request.filedTemp) trashRefusal = finishStandIn(request.original, request.source);
    if (const std::optional<Suggestion>& guess = request.guess) {
        try {
            // As the Inbox judged it for the one file filed, with the history before this filing.
            store().recordGuess(
                event.id, guess->folder.id,
                Sureness::isSure(guess, 1, Sureness::putBackFolders(recentEvents())));
        } catch (const std::exception& error) {
            // What was guessed is only counted for the record; the filing stands.
            logFailure("Couldn't record the guess for a filing", error);
        }
    }
    lastUndoable_ = event;
    // The new event goes in front of the list already held, so the list stays newest first without
    // reading the store again.
    std::vector<FilingEvent> events = recentEvents();
    events.insert(events.begin(), event);
    setRecentEvents(std::move(events));

    // Only a smaller copy has a saving: the size noted before the filing is compared with that of
    // the file now in the folder. A plain move has none.
    const std::optional<int> saving =
        request.filedTemp ? FilingSteps::savingPercent(request.beforeSize,
                                                       FilingSteps::byteSize(event.movedToPath))
                          : std::nullopt;
    const QString summary =
        text(FilingSteps::filedSummary(request.into.displayPath, saving, request.shrink));
    showStatus(summary);

    noteFiledInto(request.into, 1, event.timestamp);
    suggestions_.rememberFiling(request.original, request.into.id, event.timestamp);
    // Learning goes by the name the file had before any renaming. When no features are known, the
    // path in the new folder is passed for reading, since the document is no longer at its old
    // one.
    learnFromFiling(
        request.into.id, request.features, Path::lastComponent(request.original), {},
        request.features ? std::nullopt : std::optional<std::string>(event.movedToPath));

    // Removed before the queue is asked whether it is empty, so that the answer leaves this file
    // out. The filed summary is shown only when nothing else waits and the viewer wasn't asked to
    // show the file.
    queue_.remove({request.original});
    if (!revealFiled({event.movedToPath}) && queue().empty()) showFiledSummary(summary, saving);
    startCurrentFile(false);
    // Only now, so that the Inbox goes from the busy view straight to the next file or the
    // Filed screen, never back to the file just filed.
    setFilingFlags(false, false, false);
    // After the current-file change, which clears the problem line.
    if (trashRefusal) {
        reportProblem(
            QStringLiteral("Filed the smaller copy, but Wendix couldn't move %1 to the "
                           "Trash: %2")
                .arg(toQString(Path::lastComponent(request.original)), text(*trashRefusal)));
    }
}

// Returns the trash's refusal, or nothing when the original is dealt with. An original that is
// already gone counts as dealt with, which lets a later start finish what an earlier one began.
// The note is cleared only after the original has left; the other way round, a refusal would leave
// no record to try again from. The copy is released on every path.
std::optional<std::string> Filing::finishStandIn(const std::string& original,
                                                 const std::string& copy) {
    if (FileChecks::exists(original)) {
        if (std::optional<std::string> refused = environment_.trash.moveToTrash(original)) {
            // The note stays: the next start tries again.
            FileProcessor::release(copy);
            return refused;
        }
    }
    try {
        store().clearStandIn(copy);
    } catch (const std::exception& error) {
        // The next start finds the original gone and drops the note.
        logFailure("Couldn't clear the note of a filed smaller copy", error);
    }
    FileProcessor::release(copy);
    return std::nullopt;
}

// Plans a single retry. If the file is still being written then, that filing fails the same way
// and comes back here, so the waiting goes on one step at a time. `fileCurrent` cancels an earlier
// wait before it starts, so two timers don't run side by side.
void Filing::waitToFile(const FilingRequest& request, const QString& reason) {
    waitingFiling_ = WaitingFiling{request.original, request.into};
    reportProblem(QStringLiteral("%1 Wendix files it into %2 once it's complete.")
                      .arg(reason, text(request.into.displayPath)));
    filingRetry_ =
        environment_.scheduler.schedule(filingRetryDelay, [guard = QPointer<Filing>(this)] {
            // The guard turns null when this object is destroyed, so a timer that outlives it does
            // nothing.
            if (!guard) return;
            // The timer has fired, so its handle is dropped before the retry; `cancelFilingRetry`
            // then has no timer to cancel.
            guard->filingRetry_.reset();
            guard->retryWaitingFiling();
        });
}

void Filing::retryWaitingFiling() {
    if (!waitingFiling_ || isFiling_ || isBatchFiling_) return;
    // Copied, because the cancelling on the next line clears the original.
    const WaitingFiling waiting = *waitingFiling_;
    cancelFilingRetry();
    // If another file has become current meanwhile, the wait simply ends. Otherwise the filing
    // runs from the start, with the folder adopted anew and the name and size taken again.
    if (currentFile() == waiting.file) fileCurrent(waiting.into);
}

void Filing::cancelFilingRetry() {
    waitingFiling_.reset();
    if (filingRetry_) environment_.scheduler.cancel(*filingRetry_);
    filingRetry_.reset();
}

// Starts from the progress remembered for this zip, so that a second attempt goes on where the
// first one stopped. `movingFile_` stays empty, unlike when a document is moved.
void Filing::unzipCurrent(const std::string& zip, const IndexedFolder& folder) {
    setFilingFlags(true, false, true);
    setFilingProblem(std::nullopt);
    runInBackground(
        [zip, folder, mover = services_.mover, progress = unpackMemory_.progressOf(zip)]() mutable {
            return BatchFiling::unpackZip(zip, folder, *mover, std::move(progress));
        },
        [this, zip, folder](BatchFiling::ZipOutcome outcome) {
            finishUnzip(zip, folder, outcome);
        });
}

// There are three endings. An error with no new filings leaves the zip current, to be waited for
// or reported. An error after some filings still updates the history and the folder, but keeps the
// zip. Without an error the zip goes to the trash and leaves the queue.
void Filing::finishUnzip(const std::string& zip, const IndexedFolder& folder,
                         const BatchFiling::ZipOutcome& outcome) {
    unpackMemory_.note(zip, !outcome.error);
    const std::vector<FilingEvent>& events = outcome.progress.events;
    if (outcome.error && events.empty()) {
        // The zip stays current, with what went wrong.
        setFilingFlags(false, false, false);
        if (outcome.stillBeingWritten) {
            // Only the zip's path and the folder matter for waiting. The retry goes through
            // `fileCurrent`, which sees a zip again and unpacks it.
            FilingRequest request;
            request.source = request.original = zip;
            request.into = folder;
            waitToFile(request, text(*outcome.error));
        } else {
            reportProblem(text(*outcome.error));
        }
        return;
    }
    if (!outcome.error) environment_.trash.moveToTrash(zip);
    // The last undoable filing is a single event, so it is set only when exactly one item was
    // filed. With three items it is emptied, so that it doesn't point to an older filing.
    lastUndoable_ = events.size() == 1 ? std::optional<FilingEvent>(events.front()) : std::nullopt;
    reloadRecentEvents();
    if (!events.empty()) {
        // Counts the new filings only, while the summary further down counts the filed items of
        // all attempts. With 2 events and 5 filed items, the folder's counter grows by 2 and the
        // summary tells of 5.
        noteFiledInto(folder, static_cast<std::int64_t>(events.size()), services_.clock->now());
        const auto& features = suggestions_.lastFeatures();
        // Features of another file would teach the folder wrong words. When they don't belong to
        // this zip, only its name is learned from, as no file is passed for reading.
        const bool featuresKnown = features && features->path == zip;
        learnFromFiling(folder.id, featuresKnown ? features : std::nullopt,
                        Path::lastComponent(zip), {});
    }
    // Items filed by an earlier attempt count too: the summary tells what became of the zip.
    const std::size_t filed = outcome.progress.filedItems.size();
    if (outcome.error) {
        // The zip stays current, and filing it again files only what is left of it.
        setFilingFlags(false, false, false);
        reportProblem(text(FilingSteps::partlyUnzipped(filed, folder.displayPath, *outcome.error)));
        return;
    }
    queue_.remove({zip});
    const QString summary = text(FilingSteps::unzippedSummary(filed, folder.displayPath));
    showStatus(summary);
    std::vector<std::string> unpacked;
    for (const FilingEvent& event : events) unpacked.push_back(event.movedToPath);
    if (!revealFiled(unpacked) && queue().empty()) showFiledSummary(summary);
    startCurrentFile(false);
    // Last, as for one document: from the busy view straight to what comes next.
    setFilingFlags(false, false, false);
}

// Shared by documents, zips and batches, so `filed` is added to the counter rather than replacing
// it. The suggestions are told last, when the counter, the recent folders and the source rule have
// their new state.
void Filing::noteFiledInto(const IndexedFolder& folder, std::int64_t filed, TimePoint at) {
    index_.updateFolder(folder.id, [&](IndexedFolder& indexed) {
        indexed.filedCount += filed;
        indexed.lastFiledAt = at;
    });
    settings().recordRecentFolder(folder.id, recentFoldersLimit);
    suggestions_.applySourceRule(folder);
    suggestions_.noteFilingChoicesChanged();
}

void Filing::showFiledSummary(const QString& text, std::optional<int> saving) {
    setLastFiledSummary(text, saving);
    // Without this, the timer of an earlier summary would clear the new one before its time was
    // up.
    if (summaryClear_) environment_.scheduler.cancel(*summaryClear_);
    summaryClear_ =
        environment_.scheduler.schedule(filedSummaryDuration, [guard = QPointer<Filing>(this)] {
            if (!guard) return;
            guard->summaryClear_.reset();
            guard->setLastFiledSummary(std::nullopt);
            emit guard->filedSummaryCleared();
        });
}

// False means that nothing was selected, because there are no paths, no viewer or the setting is
// off; the callers then fall back to the filed summary.
bool Filing::revealFiled(const std::vector<std::string>& paths) {
    if (paths.empty() || !environment_.viewer || !settings().get(Settings::revealAfterFiling))
        return false;
    environment_.viewer->select(paths);
    return true;
}

void Filing::reportProblem(const QString& problem) {
    showStatus(problem);
    setFilingProblem(problem);
}

// Turns a folder the caller names into a row of the index, in three steps: a row with the same id,
// a folder at that path inside a known place, or else a new local place. The index's own row is
// returned, since the caller's may hold old counters. A row found by id is returned without a look
// at the disk. Empty means the path is not a directory.
std::optional<IndexedFolder> Filing::adopt(const IndexedFolder& folder) {
    const auto indexed = std::find_if(index_.folders().begin(), index_.folders().end(),
                                      [&](const IndexedFolder& f) { return f.id == folder.id; });
    if (indexed != index_.folders().end()) return *indexed;
    if (std::optional<IndexedFolder> inPlace = folderAtPath(folder.path)) return inPlace;
    if (!FileChecks::isDirectory(folder.path)) return std::nullopt;

    // A folder outside every place becomes a local place of its own.
    settings().addLocalFolder(folder.path);
    const CloudRoot place = FolderIndex::placeAt(folder.path, CloudProviderKind::local);
    // A place with the same id isn't added twice. The list is copied, extended and set as a whole.
    if (std::none_of(index_.roots().begin(), index_.roots().end(),
                     [&](const CloudRoot& root) { return root.id == place.id; })) {
        std::vector<CloudRoot> grown = index_.roots();
        grown.push_back(place);
        index_.setRoots(std::move(grown));
    }
    const FolderIndexer indexer(*services_.embedder, IndexWork::placeFolderDepth,
                                FolderIndexer::sampleSize, IndexWork::folderCap);
    // The place's own folder gets its row here, so the caller has a destination without depending
    // on what `indexRoot` brings in.
    IndexedFolder row = indexer.placeFolder(place);
    try {
        store().upsertFolder(row);
    } catch (const std::exception& error) {
        // The place is read into the index next; that read stores the row again.
        logFailure("Couldn't store the folder of a new place", error);
    }
    // Guards against a second row with the same id; the new place's id need not be spelled like
    // the path looked up above.
    if (std::none_of(index_.folders().begin(), index_.folders().end(),
                     [&](const IndexedFolder& f) { return f.id == row.id; }))
        index_.appendFolder(row);
    index_.indexRoot(place);
    return row;
}

QString Filing::goneProblem() {
    return QStringLiteral("That folder isn't there any more.");
}

// For filings, where a missing folder has to be told. `adopt` itself stays silent, so that making
// new folders can record the problem in its own way.
std::optional<IndexedFolder> Filing::adoptDestination(const IndexedFolder& folder) {
    std::optional<IndexedFolder> adopted = adopt(folder);
    if (!adopted) reportProblem(goneProblem());
    return adopted;
}

// Folder ids are compared with the path itself, so the path has to be spelled as in the index to
// match. Unlike `adopt`, this adds no place: a path outside the known ones gives nothing.
std::optional<IndexedFolder> Filing::folderAtPath(const std::string& path) {
    const auto indexed = std::find_if(index_.folders().begin(), index_.folders().end(),
                                      [&](const IndexedFolder& f) { return f.id == path; });
    if (indexed != index_.folders().end()) return *indexed;
    if (!FileChecks::isDirectory(path)) return std::nullopt;
    const std::optional<CloudRoot> place = FolderPaths::root(path, index_.roots());
    if (!place) return std::nullopt;
    IndexedFolder row = makeIndexedFolder(path, *place);
    try {
        store().upsertFolder(row);
    } catch (const std::exception& error) {
        // Stored with its place's next read.
        logFailure("Couldn't store a folder found at a path", error);
    }
    // The row goes into the index even when storing it failed, so that the next lookup finds it
    // there.
    index_.appendFolder(row);
    return row;
}

// An empty string means the folder couldn't be adopted; no problem is reported here.
QString Filing::adoptFolder(const QString& folderPath) {
    const std::optional<IndexedFolder> adopted =
        adopt(suggestions_.folderForPath(toPath(folderPath)));
    return adopted ? toQString(adopted->id) : QString();
}

// Used after zips and batches, which can record several filings at once. When the read fails the
// list is emptied rather than left without the newest filings, and the user is told.
void Filing::reloadRecentEvents() {
    try {
        setRecentEvents(store().recentEvents(recentEventsLimit));
    } catch (const std::exception& error) {
        logFailure("Couldn't read the filing history", error);
        setRecentEvents({});
        reportProblem(QStringLiteral("Wendix couldn't read its filing history: %1")
                          .arg(QString::fromStdString(error.what())));
    }
}

void Filing::setFilingFlags(bool filing, bool reducing, bool unzipping) {
    // Equal flags send no signal and tell the queue nothing. A change to `movingFile_` alone
    // therefore has to be passed on with `noteFilingUnderWay`.
    if (isFiling_ == filing && isReducing_ == reducing && isUnzipping_ == unzipping) return;
    isFiling_ = filing;
    isReducing_ = reducing;
    isUnzipping_ = unzipping;
    noteFilingUnderWay();
    emit filingChanged();
}

// Covers batches as well, which set their own flag outside `setFilingFlags` and so call this
// directly.
void Filing::noteFilingUnderWay() {
    queue_.setFilingUnderWay(isFiling_ || isBatchFiling_, movingFile_);
}

void Filing::finishInterruptedWork() {
    const FileMover::Recovery recovery = mover().finishInterrupted();
    // After the mover: whether a shrunk copy was filed shows in where the copy is.
    finishStandIns();
    for (const std::string_view prefix :
         {ProductNames::unzipFolderPrefix, ProductNames::readingFolderPrefix,
          ProductNames::shrinkFolderPrefix})
        TemporaryItems::removeLeftoverFolders(prefix);
    // There is one problem line, so only the first unrecorded filing is told.
    if (!recovery.unrecorded.empty())
        reportProblem(QString::fromStdString(recovery.unrecorded.front().what()));
}

// Settles each note on its own, so trouble with one doesn't hold up the rest. If the copy still
// exists, the note is dropped and the original stays. If the copy is gone and a filing since the
// note is recorded, the original goes to the trash. If it is gone without such a record, the
// original stays, as it may be the only one left.
void Filing::finishStandIns() {
    std::vector<Store::StandIn> notes;
    try {
        notes = store().standIns();
    } catch (const std::exception& error) {
        logFailure("Couldn't read the notes of smaller copies; read at the next start", error);
        return;
    }
    for (const Store::StandIn& note : notes) {
        bool filed = false;
        try {
            // A copy still in its folder was never filed; one that left it was filed only when
            // its filing is recorded (a temporary folder emptied at boot also loses copies).
            filed = !FileChecks::exists(note.copy) &&
                    store().hasFilingFrom(note.recordedOrigin, note.notedAt);
        } catch (const std::exception& error) {
            logFailure("Couldn't tell whether a smaller copy was filed; asked at the next start",
                       error);
            // The note is left alone: without an answer, neither trashing the original nor
            // forgetting the copy would be right.
            continue;
        }
        if (!filed) {
            try {
                // Only the note goes; the original isn't touched, since no filed copy stands in
                // for it.
                store().clearStandIn(note.copy);
            } catch (const std::exception& error) {
                logFailure(
                    "Couldn't clear the note of an unfiled smaller copy; looked at again at "
                    "the next start",
                    error);
            }
            continue;
        }
        if (const auto refused = finishStandIn(note.original, note.copy)) {
            reportProblem(QStringLiteral("Wendix filed a smaller copy of %1, but couldn't move "
                                         "the original to the Trash: %2")
                              .arg(toQString(Path::lastComponent(note.original)),
                                   QString::fromStdString(*refused)));
        }
    }
}

}  // namespace qv

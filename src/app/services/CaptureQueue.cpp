// The capture queue: how files enter it and how they leave it without being filed, each change
// saved at once.

#include "services/CaptureQueue.h"

#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "bridge/PathText.h"
#include "capture/CaptureFilter.h"
#include "capture/FileMover.h"
#include "capture/FilingSteps.h"
#include "platform/FileChecks.h"
#include "platform/FileSystem.h"
#include "support/Counted.h"
#include "support/Path.h"
#include "support/Uuid.h"

namespace qv {

// The queue starts empty and `restore` reads the saved one. A file that enters before that would
// write over the saved list.
CaptureQueue::CaptureQueue(Preferences& preferences, Environment environment, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      environment_(std::move(environment)) {}

CaptureQueue::~CaptureQueue() {
    // The scheduler must not keep a check for a queue that is gone; the QPointer in the callback
    // covers one that runs all the same.
    cancelWritingCheck();
}

std::optional<std::string> CaptureQueue::currentFile() const {
    if (files_.empty()) return std::nullopt;
    return files_.front();
}

// Entries and removals all come through here, so the saved list and the writing state keep up with
// the queue. `queueChanged` goes out last, when the list is saved and the writing state fits the
// new first file. It does not emit `currentChanged`: that is left to the callers, who know why the
// first file changed.
void CaptureQueue::setFiles(std::vector<std::string> paths) {
    const bool changed = paths != files_;
    const auto before = currentFile();
    if (changed) files_ = std::move(paths);
    save();
    // What the views show of a new current file follows from the start whether it is still
    // being written.
    if (currentFile() != before) lookWhetherCurrentIsWritten();
    if (changed) emit queueChanged();
}

void CaptureQueue::save() {
    // A file's marks go when it leaves the queue; the handed-over mark is saved beside the queue,
    // for the waiting files that have it.
    const auto notWaiting = [this](const std::string& path) {
        return std::find(files_.begin(), files_.end(), path) == files_.end();
    };
    std::erase_if(handedOver_, notWaiting);
    std::erase_if(putBack_, notWaiting);
    std::vector<std::string> marked(handedOver_.begin(), handedOver_.end());
    // Each write replaces the whole preferences file, and a filing saves the queue several times
    // over: a list equal to the one last saved is not written again.
    if (savedFiles_ != files_) {
        preferences_.set(Settings::pendingQueuePaths, files_);
        savedFiles_ = files_;
    }
    if (savedHandedOver_ != marked) {
        preferences_.set(Settings::handedOverQueuePaths, marked);
        savedHandedOver_ = std::move(marked);
    }
}

// Drops the files that are gone from the disk and returns whether there were any. Comparing the
// counts is enough, because entries are only left out, not replaced or reordered. A caller must
// check for itself whether the first file changed, as `enqueue` does.
bool CaptureQueue::prune() {
    std::vector<std::string> kept;
    for (const std::string& path : files_) {
        // The file a filing is moving is gone from its place only because it is on its way.
        if (FileChecks::exists(path) || path == movingFile_) kept.push_back(path);
    }
    if (kept.size() == files_.size()) return false;
    setFiles(std::move(kept));
    return true;
}

// Paths that are not waiting are ignored, and no `currentChanged` goes out.
void CaptureQueue::remove(const std::vector<std::string>& filed) {
    const std::unordered_set<std::string> gone(filed.begin(), filed.end());
    std::vector<std::string> waiting = files_;
    std::erase_if(waiting, [&](const std::string& file) { return gone.contains(file); });
    setFiles(std::move(waiting));
}

// Emptying the queue also clears the handed-over and put-back marks, since `save` drops those of
// files that no longer wait. The files on disk are not touched.
void CaptureQueue::forgetAll() {
    setSkipped({});
    setFiles({});
}

// Records the version of the current file that later looks are measured against: `currentStamp_`
// tells whether a finished file was rewritten, `lookedAtStamp_` whether one still being written
// has grown. It has to run again for a new current file, or the next look compares it with the
// stamp of the file before it.
void CaptureQueue::stampCurrent() {
    const auto current = currentFile();
    currentStamp_ = current ? FileStamp::of(*current) : std::nullopt;
    lookedAtStamp_ = currentStamp_;
    lookWhetherCurrentIsWritten();
}

// Sets the writing state without comparing stamps, so it emits neither `currentGrew` nor
// `currentRewritten`; `lookAtCurrentAgain` does that.
void CaptureQueue::lookWhetherCurrentIsWritten() {
    const auto current = currentFile();
    const bool writing = current && stillBeingWritten(*current);
    if (writing) {
        scheduleWritingCheck();
    } else {
        cancelWritingCheck();
    }
    setCurrentBeingWritten(writing);
}

bool CaptureQueue::stillBeingWritten(const std::string& path) const {
    return environment_.mover->stillBeingWritten(path);
}

void CaptureQueue::noteFilesWritten(const std::vector<std::string>& paths) {
    const auto current = currentFile();
    if (current && std::find(paths.begin(), paths.end(), *current) != paths.end())
        lookAtCurrentAgain();
}

// Decides what a further look at the first file means. While it is being written, another look is
// scheduled and `currentGrew` goes out only if the stamp moved since the last one. Once writing
// has ended, or the stamp differs from the one `stampCurrent` took, `currentRewritten` goes out.
// Stamped A, then seen as A, B, B while written and then finished, a file gives one `currentGrew`
// and one `currentRewritten`.
void CaptureQueue::lookAtCurrentAgain() {
    const auto current = currentFile();
    if (!current) return;
    const std::optional<FileStamp> stamp = FileStamp::of(*current);
    if (stillBeingWritten(*current)) {
        scheduleWritingCheck();
        setCurrentBeingWritten(true);
        if (stamp != lookedAtStamp_) {
            lookedAtStamp_ = stamp;
            emit currentGrew();
        }
        return;
    }
    cancelWritingCheck();
    // Read before the next line clears it; the end of writing counts as a rewrite even when the
    // stamp is the same.
    const bool finished = currentBeingWritten_;
    setCurrentBeingWritten(false);
    // `currentStamp_` is not renewed here, so until `stampCurrent` runs, each further look at a
    // changed file emits again.
    if (finished || stamp != currentStamp_) emit currentRewritten();
}

void CaptureQueue::setCurrentBeingWritten(bool writing) {
    if (currentBeingWritten_ == writing) return;
    currentBeingWritten_ = writing;
    emit currentWritingChanged();
}

void CaptureQueue::scheduleWritingCheck() {
    // At most one check is pending, however often the file is looked at.
    cancelWritingCheck();
    const auto look = [guard = QPointer<CaptureQueue>(this)] {
        if (!guard) return;
        // The id is spent once the callback runs. It has to be cleared before the look, which may
        // store the id of the next check.
        guard->writingCheck_.reset();
        guard->lookAtCurrentAgain();
    };
    writingCheck_ = environment_.scheduler.schedule(writingCheckInterval, look);
}

void CaptureQueue::cancelWritingCheck() {
    if (writingCheck_) environment_.scheduler.cancel(*writingCheck_);
    writingCheck_.reset();
}

// While a filing is under way, arrivals go behind the files that wait, setting aside, leaving and
// trashing do nothing, and `prune` spares the file in `moving`.
void CaptureQueue::setFilingUnderWay(bool underWay, std::optional<std::string> moving) {
    filingUnderWay_ = underWay;
    movingFile_ = std::move(moving);
}

// Saved files enter through `enqueue` like new ones, so the capture filter judges them again, and
// those gone from the disk are left out.
void CaptureQueue::restore() {
    std::vector<std::string> existing;
    for (const std::string& path : preferences_.get(Settings::pendingQueuePaths)) {
        if (FileChecks::exists(path)) existing.push_back(path);
    }
    // Files the user handed over stay handed over: the capture filter lets them through again.
    const std::vector<std::string> marked = preferences_.get(Settings::handedOverQueuePaths);
    const std::unordered_set<std::string> handedOver(marked.begin(), marked.end());
    if (!existing.empty())
        enqueue(existing, [&](const std::string& path) { return handedOver.contains(path); });
}

void CaptureQueue::catchNewFiles(std::vector<std::string> paths) {
    // The mover's own results (a filing into a folder inside a watched folder, a put-back into
    // Downloads) come back through the watcher; they are not new downloads.
    std::erase_if(paths, [this](const std::string& path) {
        return environment_.mover->producedRecently(path);
    });
    if (!paths.empty()) enqueue(paths, false);
}

void CaptureQueue::enqueue(const std::vector<std::string>& paths, bool handedOver) {
    enqueue(paths, [handedOver](const std::string&) { return handedOver; });
}

// Each path meets one of three ends: it already waits and is not added again, the filter refuses
// it and it is listed with the reason, or it is accepted and placed with the others in one step.
// `handedOver` is asked for each path, because `restore` brings back marked and unmarked files
// together.
void CaptureQueue::enqueue(const std::vector<std::string>& paths,
                           const std::function<bool(const std::string&)>& handedOver) {
    const auto before = currentFile();
    prune();
    // A current file that vanished leaves its typed name and suggestions behind with it.
    const bool currentVanished = currentFile() != before;
    const std::unordered_set<std::string> waiting(files_.begin(), files_.end());
    const auto current = currentFile();
    std::vector<std::string> accepted;
    bool currentReportedAgain = false;
    for (const std::string& path : paths) {
        if (waiting.contains(path)) {
            // Reported again at the same path: perhaps a download written over its placeholder.
            currentReportedAgain = currentReportedAgain || path == current;
            continue;
        }
        if (auto reason = CaptureFilter::skipReason(path, handedOver(path), environment_.inbox)) {
            noteSkipped(path, *reason);
        } else {
            accepted.push_back(path);
            // Set after the pruning above and before the file is placed: the save that comes with
            // placing finds the file in the queue and so keeps its mark.
            if (handedOver(path)) handedOver_.insert(path);
        }
    }
    // One look is enough, however often the batch names the current file.
    if (currentReportedAgain) lookAtCurrentAgain();
    // Asked before placing, which would change the answer: an empty queue takes arrivals at the
    // front, but once filled it may not.
    const bool atFront = !accepted.empty() && arrivalsGoToTheFront();
    if (!accepted.empty()) placeArrivals(accepted);
    // Arrivals at the front have already announced the new current file. Otherwise it is told
    // here: with a and b waiting, a gone and c arriving behind, the queue becomes b, c and this
    // announces b.
    if (currentVanished && !atFront) emit currentChanged(true);
}

void CaptureQueue::enqueuePutBack(const std::string& path) {
    // Marked while it is placed: whoever follows the queue's change sees the mark.
    arrivingByUndo_ = path;
    enqueue({path}, false);
    arrivingByUndo_.reset();
    // The lasting mark can only be set once the file waits: pruning within `enqueue` may save, and
    // `save` drops the marks of files not in the queue. A file the filter refused gets none.
    if (std::find(files_.begin(), files_.end(), path) != files_.end()) putBack_.insert(path);
}

bool CaptureQueue::cameBackByUndo(const std::string& path) const {
    return putBack_.contains(path) || arrivingByUndo_ == path;
}

// Arrivals take the first place when the queue is empty, or when no filing is under way and the
// window is not active. Otherwise the current file keeps its place.
bool CaptureQueue::arrivalsGoToTheFront() const {
    return files_.empty() || !(filingUnderWay_ || environment_.window.isActive());
}

// The batch keeps its own order at either end: with a, b waiting, the arrivals c, d give c, d, a,
// b at the front and a, b, c, d at the back.
void CaptureQueue::placeArrivals(const std::vector<std::string>& paths) {
    const bool atBack = !arrivalsGoToTheFront();
    std::vector<std::string> placed;
    if (atBack) {
        placed = files_;
        placed.insert(placed.end(), paths.begin(), paths.end());
    } else {
        placed = paths;
        placed.insert(placed.end(), files_.begin(), files_.end());
    }
    setFiles(std::move(placed));
    if (atBack) {
        emit arrivedBehind();
    } else {
        emit currentChanged(false);
    }
}

// Looks only at the top level of the inbox folder, for regular files that are not hidden and were
// modified within `inboxCatchUpWindow`. A folder that cannot be listed ends the search quietly; an
// entry that cannot be read is passed over. Files already waiting are sorted out by `enqueue`.
void CaptureQueue::catchUpOnInbox() {
    namespace fs = std::filesystem;
    const auto cutOff = environment_.clock->now() - inboxCatchUpWindow;
    std::error_code error;
    fs::directory_iterator listing(environment_.inbox, error);
    if (error) return;
    std::vector<std::string> caught;
    for (const fs::directory_entry& entry : listing) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.')) continue;
        std::error_code itemError;
        if (!entry.is_regular_file(itemError) || itemError) continue;
        const auto modified = entry.last_write_time(itemError);
        if (itemError) continue;
        // File times have a clock of their own, so they are converted to system time before the
        // comparison.
        const auto modifiedAt = std::chrono::file_clock::to_sys(modified);
        if (modifiedAt > cutOff) caught.push_back(entry.path().string());
    }
    // A directory listing comes in no particular order; sorting by name makes the order of the
    // queue predictable.
    std::stable_sort(caught.begin(), caught.end(), [](const std::string& a, const std::string& b) {
        return Path::lastComponent(a) < Path::lastComponent(b);
    });
    if (!caught.empty()) enqueue(caught, false);
}

// The newest entry goes first and replaces an older one for the same path, under a new id. Entries
// whose files are gone fall out on the way, and the cut to `skippedLimit` takes from the end.
void CaptureQueue::noteSkipped(const std::string& path, const std::string& reason) {
    std::vector<SkippedFile> entries;
    entries.push_back({makeUuid(), path, reason});
    for (const SkippedFile& entry : recentlySkipped()) {
        if (entry.path != path && FileChecks::exists(entry.path)) entries.push_back(entry);
    }
    if (entries.size() > skippedLimit) entries.resize(skippedLimit);
    setSkipped(std::move(entries));
}

void CaptureQueue::setSkipped(std::vector<SkippedFile> entries) {
    skipped_ = std::move(entries);
    emit setAsideChanged();
}

void CaptureQueue::setAsideCurrent() {
    const auto current = currentFile();
    if (filingUnderWay_ || !current) return;
    // `current` has a value, so there is a first element to step over; it is a copy and stays
    // usable after the list is replaced.
    setFiles({files_.begin() + 1, files_.end()});
    const auto& listed = recentlySkipped();
    // A file already listed keeps its entry and its reason instead of appearing twice.
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const SkippedFile& entry) { return entry.path == *current; })) {
        std::vector<SkippedFile> entries = listed;
        entries.push_back({makeUuid(), *current, "You set this aside"});
        setSkipped(std::move(entries));
    }
    emit currentChanged(true);
}

// Unlike `setAsideCurrent`, it lists the file nowhere; the file just stays where it is on disk.
void CaptureQueue::leaveCurrent() {
    if (filingUnderWay_ || files_.empty()) return;
    setFiles({files_.begin() + 1, files_.end()});
    emit currentChanged(true);
}

// Places the file directly, past the filter that may have refused it. The entry goes first in any
// case, so one whose file has vanished is simply forgotten.
void CaptureQueue::fileSkippedAnyway(const QString& skippedID) {
    const std::string id = skippedID.toStdString();
    std::vector<SkippedFile> entries = recentlySkipped();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const SkippedFile& entry) { return entry.id == id; });
    if (found == entries.end()) return;
    // Copied because the erase below invalidates `found`.
    const std::string path = found->path;
    entries.erase(found);
    setSkipped(std::move(entries));
    if (!FileChecks::exists(path)) return;
    placeArrivals({path});
}

void CaptureQueue::forgetSkipped(const QString& skippedID) {
    std::vector<SkippedFile> entries = recentlySkipped();
    std::erase_if(entries, [id = skippedID.toStdString()](const SkippedFile& entry) {
        return entry.id == id;
    });
    // An id that is not listed removes nothing, but `setAsideChanged` still goes out.
    setSkipped(std::move(entries));
}

void CaptureQueue::clearSkipped() {
    setSkipped({});
}

void CaptureQueue::enqueueDroppedData(const QByteArray& data, const QString& extension) {
    const std::string base =
        extension == QLatin1String("pdf") ? "Dragged document" : "Dragged image";
    // Kept in the inbox folder, which outlives a restart, until it is filed.
    const std::string& inbox = environment_.inbox;
    FileSystem::local()->makeFolders(inbox);
    // The size is passed along because image or PDF data may contain zero bytes, where a plain C
    // string would end.
    const std::optional<std::string> file = FilingSteps::writeNewFile(
        inbox, base + "." + toPath(extension),
        std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    if (!file) {
        emit dropNotKept(QStringLiteral("Couldn't read the dropped item."));
        return;
    }
    enqueue({*file}, true);
}

void CaptureQueue::pickFilesManually() {
    const std::vector<std::string> chosen =
        environment_.picker.chooseFiles(QStringLiteral("Choose files to file"));
    // An empty choice changes nothing.
    if (!chosen.empty()) enqueue(chosen, true);
}

void CaptureQueue::trashCurrent() {
    const auto current = currentFile();
    if (filingUnderWay_ || !current) return;
    // The result holds the reason for a failure and is empty on success. The file leaves the queue
    // only after the move worked; a refused one stays current.
    if (const auto failure = environment_.trash.moveToTrash(*current)) {
        emit trashRefused(
            QStringLiteral("Wendix couldn't move %1 to the Trash: %2")
                .arg(toQString(Path::lastComponent(*current)), QString::fromStdString(*failure)));
        return;
    }
    setFiles({files_.begin() + 1, files_.end()});
    emit currentChanged(true);
}

// Goes through the waiting files, not through `files`, so what has left the queue since is not
// touched. With a, b, c, d waiting and a, b, c asked for, b already gone and c refused, a is
// trashed, c and d stay, and the message speaks of one file.
void CaptureQueue::trashWaiting(const std::vector<std::string>& files) {
    if (filingUnderWay_) return;
    const std::unordered_set<std::string> asked(files.begin(), files.end());
    // When none of the files asked for still waits, it returns before any signal.
    if (std::none_of(files_.begin(), files_.end(),
                     [&](const std::string& path) { return asked.contains(path); }))
        return;
    std::vector<std::string> stayed;
    std::size_t failed = 0;
    for (const std::string& path : files_) {
        // A file caught after the question was asked was never part of it.
        if (!asked.contains(path)) {
            stayed.push_back(path);
            continue;
        }
        if (!FileChecks::exists(path)) continue;
        // A returned value means failure here, so the file keeps its place in the queue and is
        // counted.
        if (environment_.trash.moveToTrash(path)) {
            stayed.push_back(path);
            ++failed;
        }
    }
    setFiles(std::move(stayed));
    emit currentChanged(true);
    if (failed == 1) {
        emit trashRefused(
            QStringLiteral("Wendix couldn't move one file to the Trash, so it's still waiting."));
    } else if (failed > 1) {
        const std::string unmoved =
            Counted::phrase(static_cast<std::int64_t>(failed), "file", "files");
        emit trashRefused(
            QStringLiteral("Wendix couldn't move %1 to the Trash, so they're still waiting.")
                .arg(QString::fromStdString(unmoved)));
    }
}

}  // namespace qv

// The capture queue: how files enter it (watcher, start-up, hand-over, dropped data, the file
// chooser, the Set-aside list) and how they leave it without being filed (set aside, left,
// trashed). Every change of the queue is saved at once, so a crash loses no waiting file.

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "capture/CaptureFilter.h"
#include "controller/AppController.h"
#include "controller/FilingSteps.h"
#include "controller/PathText.h"
#include "platform/FileChecks.h"
#include "platform/FileSystem.h"
#include "support/Path.h"
#include "support/Uuid.h"

namespace qv {

// The front of the queue is the current file. A copy is returned, so callers such as
// setAsideCurrent can still use the path after setQueue has replaced the list.
std::optional<std::string> AppController::currentFile() const {
    if (queue().empty()) return std::nullopt;
    return queue().front();
}

// Replaces the whole queue, saves it and only then emits the signal, so listeners find the saved
// settings in step with the model. Saving happens even when the paths are the same, because the
// handed-over marks may have changed on their own.
void AppController::setQueue(std::vector<std::string> paths) {
    const bool changed = paths != queue();
    if (changed) queueModel_.reset(std::move(paths));
    settings().set(Settings::pendingQueuePaths, queue());
    // The handed-over mark is saved beside the queue, for the waiting files that have it.
    std::erase_if(handedOver_, [this](const std::string& path) {
        // A mark lasts only as long as its path waits. A caller that adds a mark must therefore do
        // so before it calls setQueue with that path, or the mark misses this save.
        return std::find(queue().begin(), queue().end(), path) == queue().end();
    });
    settings().set(Settings::handedOverQueuePaths, {handedOver_.begin(), handedOver_.end()});
    if (changed) emit queueChanged();
}

// Drops waiting files that no longer exist and returns whether any went. It leaves telling the
// rest of the controller about a new current file to the caller.
bool AppController::pruneQueue() {
    std::vector<std::string> kept;
    for (const std::string& path : queue()) {
        // The file a filing is moving is gone from its place only because it is on its way.
        if (FileChecks::exists(path) || path == movingFile_) kept.push_back(path);
    }
    // The kept paths are the queue's own in their old order, so an equal size means nothing was
    // removed.
    if (kept.size() == queue().size()) return false;
    setQueue(std::move(kept));
    return true;
}

void AppController::catchNewFiles(std::vector<std::string> paths) {
    // The mover's own results (a filing into a folder inside a watched folder, a put-back into
    // Downloads) come back through the watcher; they are not new downloads.
    std::erase_if(paths, [this](const std::string& path) { return mover().producedRecently(path); });
    if (!paths.empty()) enqueue(paths, false);
}

void AppController::enqueue(const std::vector<std::string>& paths, bool handedOver) {
    enqueue(paths, [handedOver](const std::string&) { return handedOver; });
}

// Sorts reported paths into three groups: already waiting, refused by the filter (noted in the
// skipped list with a reason) and accepted. The accepted ones are placed together at the end, so
// one call changes the current file at most once for all arrivals and they keep their given order.
void AppController::enqueue(const std::vector<std::string>& paths,
                            const std::function<bool(const std::string&)>& handedOver) {
    const auto before = currentFile();
    pruneQueue();
    // A current file that vanished leaves its typed name and suggestions behind with it.
    const bool currentVanished = currentFile() != before;
    // Built after the pruning, so a path that was just dropped as missing counts as a new arrival
    // if it is reported now.
    const std::unordered_set<std::string> waiting(queue().begin(), queue().end());
    const auto current = currentFile();
    std::vector<std::string> accepted;
    bool currentRewritten = false;
    for (const std::string& path : paths) {
        if (waiting.contains(path)) {
            // Reported again at the same path: perhaps a download written over its placeholder.
            currentRewritten = currentRewritten ||
                               (path == current && FileStamp::of(path) != currentStamp_);
            continue;
        }
        if (auto reason =
                CaptureFilter::skipReason(path, handedOver(path), environment_.folders.inbox)) {
            noteSkipped(path, *reason);
        } else {
            accepted.push_back(path);
            // Marked before placeArrivals runs, because setQueue there saves the marks of the
            // paths it is given.
            if (handedOver(path)) handedOver_.insert(path);
        }
    }
    if (currentRewritten) {
        rereadCurrentFile();
        // A document reported again may be complete now.
        retryWaitingFiling();
    }
    // Must be asked before placeArrivals, which fills the queue and so can change the answer: an
    // empty queue says front, but once filled the answer depends on filing and on the window.
    const bool atFront = !accepted.empty() && arrivalsGoToTheFront();
    if (!accepted.empty()) placeArrivals(accepted);
    // Arrivals at the front already announced a new current file from placeArrivals; this covers
    // the case where the vanished file's successor came from the queue itself, or nothing is left.
    if (currentVanished && !atFront) onCurrentChanged(true);
}

// New files take the front only when that pulls no file away from under the user: the queue is
// empty, or nothing is being filed and the window is not active.
bool AppController::arrivalsGoToTheFront() const {
    return queue().empty() || !(isFiling_ || isBatchFiling_ || desktop_.window.isActive());
}

// With a and b waiting and x and y arriving, the result is x, y, a, b at the front or a, b, x, y
// at the back. Only the first case changes the current file, so only that one calls
// onCurrentChanged.
void AppController::placeArrivals(const std::vector<std::string>& paths) {
    // Decided before setQueue, since a queue that was empty no longer is afterwards.
    const bool atBack = !arrivalsGoToTheFront();
    std::vector<std::string> placed;
    if (atBack) {
        placed = queue();
        placed.insert(placed.end(), paths.begin(), paths.end());
    } else {
        placed = paths;
        placed.insert(placed.end(), queue().begin(), queue().end());
    }
    setQueue(std::move(placed));
    if (atBack) {
        syncFilingWindow(false);
    } else {
        onCurrentChanged(false);
    }
}

// Offers files that reached the inbox folder while nobody was watching. Only regular, non-hidden
// files directly in the folder and modified after the cut-off count; those already waiting are
// recognised in enqueue.
void AppController::catchUpOnInbox() {
    namespace fs = std::filesystem;
    const auto cutOff = services_.clock->now() - inboxCatchUpWindow;
    std::error_code error;
    fs::directory_iterator listing(environment_.folders.inbox, error);
    if (error) return;
    std::vector<std::string> caught;
    for (const fs::directory_entry& entry : listing) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with('.')) continue;
        // An item that can't be read, for instance because it vanished during the listing, is
        // passed over without ending the catch-up for the others.
        std::error_code itemError;
        if (!entry.is_regular_file(itemError) || itemError) continue;
        const auto modified = entry.last_write_time(itemError);
        if (itemError) continue;
        // File times use their own clock, whose epoch may differ from the system clock's, so they
        // are converted before the comparison.
        const auto modifiedAt = std::chrono::file_clock::to_sys(modified);
        if (modifiedAt > cutOff) caught.push_back(entry.path().string());
    }
    // Directory listings come in no particular order; sorting by name gives the arrivals a
    // predictable one.
    std::stable_sort(caught.begin(), caught.end(), [](const std::string& a, const std::string& b) {
        return Path::lastComponent(a) < Path::lastComponent(b);
    });
    if (!caught.empty()) enqueue(caught, false);
}

// Puts the newest refusal first and drops any older entry for the same path, so a file refused
// twice shows its latest reason once. Entries whose file is gone are cleared out on the way, and
// the limit cuts from the end of the list.
void AppController::noteSkipped(const std::string& path, const std::string& reason) {
    std::vector<SkippedFile> entries;
    entries.push_back({makeUuid(), path, reason});
    for (const SkippedFile& entry : recentlySkipped()) {
        if (entry.path != path && FileChecks::exists(entry.path)) entries.push_back(entry);
    }
    if (entries.size() > skippedLimit) entries.resize(skippedLimit);
    setSkipped(std::move(entries));
}

void AppController::setSkipped(std::vector<SkippedFile> entries) {
    skippedModel_.reset(std::move(entries));
}

void AppController::enqueueHandedOver(const QString& path) {
    enqueue({toPath(path)}, true);
}

void AppController::setAsideCurrent() {
    const auto current = currentFile();
    if (isFiling_ || isBatchFiling_ || !current) return;
    setQueue({queue().begin() + 1, queue().end()});
    const auto& listed = recentlySkipped();
    // A file already listed keeps its entry, with the id and reason it had.
    if (std::none_of(listed.begin(), listed.end(),
                     [&](const SkippedFile& entry) { return entry.path == *current; })) {
        std::vector<SkippedFile> entries = listed;
        entries.push_back({makeUuid(), *current, "You set this aside"});
        setSkipped(std::move(entries));
    }
    onCurrentChanged(true);
}

void AppController::leaveCurrent() {
    if (isFiling_ || isBatchFiling_ || queue().empty()) return;
    setQueue({queue().begin() + 1, queue().end()});
    onCurrentChanged(true);
}

// Goes straight to placeArrivals rather than through enqueue, since the filter there could refuse
// the file again. The entry leaves the list even when its file no longer exists.
void AppController::fileSkippedAnyway(const QString& skippedID) {
    const std::string id = skippedID.toStdString();
    std::vector<SkippedFile> entries = recentlySkipped();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const SkippedFile& entry) { return entry.id == id; });
    if (found == entries.end()) return;
    const std::string path = found->path;
    entries.erase(found);
    setSkipped(std::move(entries));
    if (!FileChecks::exists(path)) return;
    placeArrivals({path});
}

void AppController::forgetSkipped(const QString& skippedID) {
    std::vector<SkippedFile> entries = recentlySkipped();
    std::erase_if(entries, [id = skippedID.toStdString()](const SkippedFile& entry) {
        return entry.id == id;
    });
    setSkipped(std::move(entries));
}

void AppController::clearSkipped() {
    setSkipped({});
}

void AppController::enqueueDroppedData(const QByteArray& data, const QString& extension) {
    const std::string base = extension == QLatin1String("pdf") ? "Dragged document" : "Dragged image";
    // Kept in the inbox folder, which outlives a restart, until it is filed.
    const std::string& inbox = environment_.folders.inbox;
    FileSystem::local()->makeFolders(inbox);
    const std::optional<std::string> file =
        FilingSteps::writeNewFile(inbox, base + "." + toPath(extension),
                                  std::string_view(data.constData(), static_cast<std::size_t>(data.size())));
    if (!file) {
        reportProblem(QStringLiteral("Couldn't read the dropped item."));
        return;
    }
    // Marked as handed over, because the user dropped it on purpose and the filter is told so.
    enqueue({*file}, true);
}

void AppController::pickFilesManually() {
    const std::vector<std::string> chosen =
        desktop_.picker.chooseFiles(QStringLiteral("Choose files to file"));
    if (!chosen.empty()) enqueue(chosen, true);
}

// The file goes to the Trash before the queue changes, so a failure leaves it waiting as the
// current file, with the problem shown.
void AppController::trashCurrent() {
    const auto current = currentFile();
    if (isFiling_ || isBatchFiling_ || !current) return;
    if (const auto failure = desktop_.trash.moveToTrash(*current)) {
        setFilingProblem(QStringLiteral("Wendix couldn't move %1 to the Trash: %2")
                             .arg(toQString(Path::lastComponent(*current)),
                                  QString::fromStdString(*failure)));
        return;
    }
    setQueue({queue().begin() + 1, queue().end()});
    onCurrentChanged(true);
}

void AppController::trashAllWaiting() {
    trashWaiting(queue());
}

void AppController::trashWaiting(const std::vector<std::string>& files) {
    if (isFiling_ || isBatchFiling_) return;
    // The paths are copied because `files` can be the queue itself, as in trashAllWaiting, and
    // setQueue replaces that below.
    const std::unordered_set<std::string> asked(files.begin(), files.end());
    if (std::none_of(queue().begin(), queue().end(),
                     [&](const std::string& path) { return asked.contains(path); }))
        return;
    // Rebuilds the queue in its old order. With a, b, c, d waiting and a, b, c asked for, if a has
    // vanished, b fails and c is trashed, then b and d stay and one failure is reported.
    std::vector<std::string> stayed;
    std::size_t failed = 0;
    for (const std::string& path : queue()) {
        // A file caught after the question was asked was never part of it.
        if (!asked.contains(path)) {
            stayed.push_back(path);
            continue;
        }
        if (!FileChecks::exists(path)) continue;
        if (desktop_.trash.moveToTrash(path)) {
            stayed.push_back(path);
            ++failed;
        }
    }
    setQueue(std::move(stayed));
    onCurrentChanged(true);
    if (failed == 1) {
        setFilingProblem(
            QStringLiteral("Wendix couldn't move one file to the Trash, so it's still waiting."));
    } else if (failed > 1) {
        setFilingProblem(
            QStringLiteral("Wendix couldn't move %1 files to the Trash, so they're still waiting.")
                .arg(failed));
    }
}

}  // namespace qv

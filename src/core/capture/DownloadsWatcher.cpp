/*
 * Turns the raw event batches of the folder streams into lists of files and posts them to the main
 * queue. Batches come in on stream threads and go through `handle`, which filters them under
 * `handling_`; news of gaps and of lost folders is stored under `gapsLock_` for other threads to
 * ask about. The stream list and the failed paths have no lock and rely on being used from one
 * thread. Callbacks are not called on the stream threads but posted as tasks.
 */
#include "capture/DownloadsWatcher.h"

#include <algorithm>
#include <utility>

#include "platform/FileChecks.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {

DownloadsWatcher::DownloadsWatcher(std::vector<std::string> paths, NewFilesCallback onNewFiles,
                                   MainQueue mainQueue, std::function<void()> onGaps, int maxDepth,
                                   NewFilesCallback onFilesWritten)
    : paths_(std::move(paths)),
      onNewFiles_(std::move(onNewFiles)),
      mainQueue_(std::move(mainQueue)),
      onGaps_(std::move(onGaps)),
      maxDepth_(maxDepth),
      onFilesWritten_(std::move(onFilesWritten)) {}

DownloadsWatcher::~DownloadsWatcher() {
    // The stream callbacks hold a bare `this`, and `streams_` is declared first and so destroyed
    // last: the threads must be joined before the locks and maps they use go away.
    stop();
}

void DownloadsWatcher::start() {
    if (!streams_.empty() || paths_.empty()) return;
    // The copies of `scope` share one budget through the pointer, so folders watched for one
    // stream leave fewer for the others.
    const WatchScope scope{maxDepth_, FolderRules::entersFolder,
                           std::make_shared<WatchBudget>(FolderRules::folderCap)};
    for (const auto& folder : paths_) {
        auto stream = std::make_unique<FileEventStream>(
            folder,
            FileEventStreamOptions{.latency = latency,
                                   .noDefer = true,
                                   .scope = scope,
                                   .fileWrites = static_cast<bool>(onFilesWritten_)},
            [this, folder](std::vector<FileEvent> batch) { handle(folder, batch); },
            [this, folder](WatchGaps gaps) { noteGaps(folder, gaps); });
        // Only a started stream is kept, so a non-empty `streams_` means that something is
        // watched.
        if (stream->start()) {
            streams_.push_back(std::move(stream));
        } else {
            failedPaths_.push_back(folder);
        }
    }
}

void DownloadsWatcher::stop() {
    // Joined before `gapsLock_` is taken: a stream thread may be waiting for that lock in
    // `noteGaps`, and joining it while holding the lock would deadlock.
    for (auto& stream : streams_) stream->stop();
    streams_.clear();
    failedPaths_.clear();
    const std::lock_guard lock(gapsLock_);
    gaps_.clear();
    missing_.clear();
}

bool DownloadsWatcher::isWatching() const {
    return !streams_.empty();
}

const std::vector<std::string>& DownloadsWatcher::failedPaths() const {
    return failedPaths_;
}

WatchGaps DownloadsWatcher::gapsOf(const std::string& folder) const {
    const std::lock_guard lock(gapsLock_);
    const auto found = gaps_.find(folder);
    return found == gaps_.end() ? WatchGaps{} : found->second;
}

std::vector<std::string> DownloadsWatcher::missingPaths() const {
    const std::lock_guard lock(gapsLock_);
    std::vector<std::string> missing;
    for (const std::string& folder : paths_) {
        if (missing_.contains(folder)) missing.push_back(folder);
    }
    return missing;
}

void DownloadsWatcher::notePresence(const std::string& folder) {
    {
        const std::lock_guard lock(gapsLock_);
        // The disk is asked what is there now, because the same flag is handled for a folder that
        // goes and one that comes back.
        if (FileChecks::isDirectory(folder)) {
            missing_.erase(folder);
        } else {
            missing_.insert(folder);
        }
    }
    // Posted after the lock is released, since the listener will take it again through `gapsOf` or
    // `missingPaths`.
    if (onGaps_) mainQueue_(onGaps_);
}

void DownloadsWatcher::noteGaps(const std::string& folder, WatchGaps gaps) {
    {
        const std::lock_guard lock(gapsLock_);
        gaps_[folder] = gaps;
    }
    if (onGaps_) mainQueue_(onGaps_);
}

const std::unordered_set<std::string>& DownloadsWatcher::ignoredExtensions() {
    static const std::unordered_set<std::string> extensions{
        "crdownload", "download", "part", "partial", "tmp", "temp", "opdownload"};
    return extensions;
}

std::vector<std::string> DownloadsWatcher::newFiles(const std::vector<FileEvent>& batch) {
    return filesOf(batch, FileEventFlag::itemCreated | FileEventFlag::itemRenamed);
}

std::vector<std::string> DownloadsWatcher::writtenFiles(const std::vector<FileEvent>& batch) {
    return filesOf(batch, FileEventFlag::itemWritten);
}

std::vector<std::string> DownloadsWatcher::filesOf(const std::vector<FileEvent>& batch,
                                                   std::uint32_t flags) {
    std::vector<std::string> found;
    std::unordered_set<std::string> seen;
    // The flag test comes first, so an event of another sort does not mark its path as seen: a
    // write followed by a creation of the same path still counts as new.
    for (const auto& event : batch) {
        // A path seen once in the batch gives the same answer again: each is looked at once.
        if ((event.flags & flags) == 0 || !seen.insert(event.path).second) continue;
        const std::string name = Path::lastComponent(event.path);
        if (name.empty() || name.front() == '.') continue;
        if (ignoredExtensions().contains(Text::lowercased(Path::extension(name)))) continue;
        if (FileChecks::isRegularFile(event.path)) found.push_back(event.path);
    }
    return found;
}

void DownloadsWatcher::handle(const std::string& folder, const std::vector<FileEvent>& batch) {
    // Held until the tasks are posted, so their order matches the order of handling across
    // streams.
    const std::lock_guard lock(handling_);
    const bool rootChanged = std::any_of(batch.begin(), batch.end(), [](const FileEvent& event) {
        return (event.flags & FileEventFlag::rootChanged) != 0;
    });
    if (rootChanged) notePresence(folder);
    const auto hand = [this](const NewFilesCallback& callback, std::vector<std::string> files) {
        if (files.empty()) return;
        // The list is moved out when the task runs, so a task is good for one run.
        mainQueue_([callback, files = std::move(files)]() mutable { callback(std::move(files)); });
    };
    hand(onNewFiles_, newFiles(batch));
    if (onFilesWritten_) hand(onFilesWritten_, writtenFiles(batch));
}

}  // namespace qv

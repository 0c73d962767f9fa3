#include "capture/DownloadsWatcher.h"

#include <algorithm>
#include <utility>

#include "platform/FileChecks.h"
#include "support/Path.h"
#include "support/Text.h"

namespace qv {

DownloadsWatcher::DownloadsWatcher(std::vector<std::string> paths, NewFilesCallback onNewFiles,
                                   MainQueue mainQueue)
    : paths_(std::move(paths)),
      onNewFiles_(std::move(onNewFiles)),
      mainQueue_(std::move(mainQueue)) {}

DownloadsWatcher::~DownloadsWatcher() {
    stop();
}

void DownloadsWatcher::start() {
    if (!streams_.empty() || paths_.empty()) return;
    for (const auto& folder : paths_) {
        auto stream = std::make_unique<FileEventStream>(
            folder, FileEventStreamOptions{latency, true},
            [this](std::vector<FileEvent> batch) { handle(batch); });
        if (stream->start()) {
            streams_.push_back(std::move(stream));
        } else {
            failedPaths_.push_back(folder);
        }
    }
}

void DownloadsWatcher::stop() {
    for (auto& stream : streams_) stream->stop();
    streams_.clear();
    failedPaths_.clear();
}

bool DownloadsWatcher::isWatching() const {
    return !streams_.empty();
}

const std::vector<std::string>& DownloadsWatcher::failedPaths() const {
    return failedPaths_;
}

const std::unordered_set<std::string>& DownloadsWatcher::ignoredExtensions() {
    static const std::unordered_set<std::string> extensions{
        "crdownload", "download", "part", "partial", "tmp", "temp", "opdownload"};
    return extensions;
}

std::vector<std::string> DownloadsWatcher::newFiles(const std::vector<FileEvent>& batch) {
    std::vector<std::string> found;
    std::unordered_set<std::string> seen;
    for (const auto& event : batch) {
        if ((event.flags & (FileEventFlag::itemCreated | FileEventFlag::itemRenamed)) == 0) {
            continue;
        }
        const std::string name = Path::lastComponent(event.path);
        if (name.empty() || name.front() == '.') continue;
        if (ignoredExtensions().contains(Text::lowercased(Path::extension(name)))) continue;
        if (!FileChecks::isRegularFile(event.path)) continue;
        if (seen.insert(event.path).second) found.push_back(event.path);
    }
    return found;
}

void DownloadsWatcher::handle(const std::vector<FileEvent>& batch) {
    const std::lock_guard lock(handling_);
    std::vector<std::string> files = newFiles(batch);
    if (files.empty()) return;
    mainQueue_([callback = onNewFiles_, files = std::move(files)]() mutable {
        callback(std::move(files));
    });
}

}  // namespace qv

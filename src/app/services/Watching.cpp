// Watching for new documents: which folders are watched, the one downloads watcher and its pause,
// the user's watch folders, and the watching line.

#include "services/Watching.h"

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "bridge/PathText.h"
#include "capture/BrowserDownloads.h"
#include "platform/FileChecks.h"
#include "support/Path.h"

namespace qv {

Watching::Watching(Preferences& preferences, UserFolders folders, FilePicker& picker,
                   QObject* parent)
    : QObject(parent), preferences_(preferences), folders_(std::move(folders)), picker_(picker) {}

Watching::~Watching() = default;

// The order is kept: Downloads, the inbox, the user's folders as stored, then the browsers'
// folders. A stored folder that is not a directory right now is left out but stays in the
// preferences, so a watcher made later picks it up once it exists.
std::vector<std::string> Watching::watchedFolders() const {
    std::vector<std::string> folders{folders_.downloads, folders_.inbox};
    for (const std::string& path : preferences_.get(Settings::watchFolderPaths)) {
        if (FileChecks::isDirectory(path)) folders.push_back(path);
    }
    // Seeded with the paths listed so far, so a browser folder joins only when its insert is new.
    // A browser that downloads to the Downloads folder adds nothing, and two browsers sharing
    // another folder add it once. Paths are compared as exact text.
    std::unordered_set<std::string> listed(folders.begin(), folders.end());
    for (const std::string& path : BrowserDownloads::folders()) {
        if (listed.insert(path).second) folders.push_back(path);
    }
    return folders;
}

// Returns a watcher that is not started; each caller starts it. The inbox is created first so that
// it exists when its path is handed over, and a failure to create it does not keep the other
// folders from being watched.
std::unique_ptr<DownloadsWatcher> Watching::makeWatcher() {
    std::error_code ignored;
    std::filesystem::create_directories(folders_.inbox, ignored);
    return std::make_unique<DownloadsWatcher>(
        watchedFolders(),
        [this](std::vector<std::string> files) { emit filesCaught(files); },
        [this](std::function<void()> task) {
            QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
        },
        [this] { emit watchingChanged(); },
        static_cast<int>(preferences_.get(Settings::maxIndexDepth)),
        [this](std::vector<std::string> files) { emit filesWritten(files); });
}

// Unlike toggleWatching and rebuildWatcher, this obeys the stored setting.
void Watching::start() {
    if (!preferences_.watchDownloads() || watcher_) return;
    watcher_ = makeWatcher();
    watcher_->start();
    emit watchingChanged();
}

void Watching::toggleWatching() {
    if (watcher_ && watcher_->isWatching()) {
        watcher_.reset();
    } else {
        // Reset before the assignment: makeWatcher would otherwise run while the old watcher still
        // existed, leaving two over the same folders for a moment.
        watcher_.reset();
        watcher_ = makeWatcher();
        watcher_->start();
    }
    emit watchingChanged();
}

void Watching::rebuildWatcher() {
    watcher_.reset();
    watcher_ = makeWatcher();
    watcher_->start();
    emit watchingChanged();
}

void Watching::addWatchFolder() {
    const auto chosen = picker_.chooseFolder(
        QStringLiteral("Choose a folder to watch. Wendix pops up when a file appears there"),
        QStringLiteral("Watch Folder"));
    if (!chosen) return;
    std::vector<std::string> paths = preferences_.get(Settings::watchFolderPaths);
    if (std::find(paths.begin(), paths.end(), *chosen) != paths.end()) return;
    paths.push_back(*chosen);
    // Stored before the rebuild, because makeWatcher reads the folder list back from the
    // preferences.
    preferences_.set(Settings::watchFolderPaths, paths);
    rebuildWatcher();
}

void Watching::removeWatchFolder(const QString& path) {
    std::vector<std::string> paths = preferences_.get(Settings::watchFolderPaths);
    std::erase(paths, toPath(path));
    preferences_.set(Settings::watchFolderPaths, paths);
    rebuildWatcher();
}

// Takes stored paths without checking the disk and leaves out the browsers' folders, unlike
// watchedFolders. Two spellings that standardize to the same path become one entry.
std::set<std::string> Watching::watchedPaths() const {
    std::set<std::string> paths{Path::standardized(folders_.downloads),
                                Path::standardized(folders_.inbox)};
    for (const std::string& path : preferences_.get(Settings::watchFolderPaths))
        paths.insert(Path::standardized(path));
    return paths;
}

bool Watching::isWatching() const {
    return watcher_ && watcher_->isWatching();
}

QString Watching::watchingLine() const {
    if (isWatching()) {
        // A watched folder that went away is watched again when it comes back; until then,
        // nothing lands there to be caught.
        const std::vector<std::string> missing = watcher_->missingPaths();
        if (!missing.empty()) {
            return QStringLiteral("Waiting for %1 to come back")
                .arg(toQString(Path::lastComponent(missing.front())));
        }
        // The number counts the stored watch folders plus one for the inbox: two stored folders
        // give "+3". The browsers' folders are not counted.
        return QStringLiteral("Watching Downloads +%1")
            .arg(preferences_.get(Settings::watchFolderPaths).size() + 1);
    }
    // Reached only when nothing is running, so a watcher that still exists with failed paths tells
    // a failure from a pause.
    if (watcher_ && !watcher_->failedPaths().empty()) return QStringLiteral("Can't watch Downloads");
    return QStringLiteral("Paused");
}

}  // namespace qv

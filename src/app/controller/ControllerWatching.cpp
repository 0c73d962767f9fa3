// Watching for new files: which folders are watched, the one downloads watcher and its pause, the
// user's watch folders, and the watching line.

#include <algorithm>
#include <filesystem>
#include <unordered_set>

#include "capture/BrowserDownloads.h"
#include "controller/AppController.h"
#include "controller/PathText.h"
#include "platform/FileChecks.h"
#include "support/Path.h"

namespace qv {

// The folders handed to the watcher: Downloads and the inbox first, then those of the user's that
// are directories right now, then the browsers' own.
std::vector<std::string> AppController::watchedFolders() const {
    std::vector<std::string> folders{environment_.folders.downloads, environment_.folders.inbox};
    for (const std::string& path : settings().get(Settings::watchFolderPaths)) {
        if (FileChecks::isDirectory(path)) folders.push_back(path);
    }
    // Seeded with what is gathered so far, so a browser that saves to Downloads or to a user's
    // watch folder adds no second entry.
    std::unordered_set<std::string> listed(folders.begin(), folders.end());
    for (const std::string& path : BrowserDownloads::folders()) {
        if (listed.insert(path).second) folders.push_back(path);
    }
    return folders;
}

std::unique_ptr<DownloadsWatcher> AppController::makeWatcher() {
    std::error_code ignored;
    // The inbox has to exist before the watcher is given it. A failure is ignored here, and the
    // watcher is built all the same.
    std::filesystem::create_directories(environment_.folders.inbox, ignored);
    return std::make_unique<DownloadsWatcher>(
        watchedFolders(),
        [this](std::vector<std::string> files) { catchNewFiles(std::move(files)); },
        [this](std::function<void()> task) {
            // Queued to the thread this object lives in, so the watcher's tasks run there and not
            // on the thread that posts them.
            QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
        },
        [this] { emit watchingChanged(); },
        static_cast<int>(settings().get(Settings::maxIndexDepth)));
}

void AppController::startWatching() {
    // Does nothing while a watcher exists, even one that is not watching; `toggleWatching`
    // replaces such a one.
    if (!settings().get(Settings::watchDownloads) || watcher_) return;
    watcher_ = makeWatcher();
    watcher_->start();
    emit watchingChanged();
}

void AppController::toggleWatching() {
    if (watcher_ && watcher_->isWatching()) {
        watcher_.reset();
    } else {
        // A watcher that exists but is not watching is dropped too, and the new one takes the
        // folder list as it is now.
        watcher_.reset();
        watcher_ = makeWatcher();
        watcher_->start();
    }
    emit watchingChanged();
}

void AppController::rebuildWatcher() {
    // Released first: assignment alone would build the new watcher before destroying the old, and
    // both would exist for a moment.
    watcher_.reset();
    watcher_ = makeWatcher();
    watcher_->start();
    emit watchingChanged();
}

void AppController::addWatchFolder() {
    const auto chosen = desktop_.picker.chooseFolder(
        QStringLiteral("Choose a folder to watch. Wendix pops up when a file appears there"),
        QStringLiteral("Watch Folder"));
    if (!chosen) return;
    std::vector<std::string> paths = settings().get(Settings::watchFolderPaths);
    if (std::find(paths.begin(), paths.end(), *chosen) != paths.end()) return;
    paths.push_back(*chosen);
    settings().set(Settings::watchFolderPaths, paths);
    // The watcher gets its folders when it is made, so a changed list takes effect only through a
    // new one.
    rebuildWatcher();
}

void AppController::removeWatchFolder(const QString& path) {
    std::vector<std::string> paths = settings().get(Settings::watchFolderPaths);
    std::erase(paths, toPath(path));
    settings().set(Settings::watchFolderPaths, paths);
    rebuildWatcher();
}

QVariantList AppController::watchFolderList() const {
    QVariantList list;
    for (const std::string& path : settings().get(Settings::watchFolderPaths)) {
        // The id is the full path, the form that `removeWatchFolder` compares with the stored
        // list.
        list.append(QVariantMap{{QStringLiteral("id"), toQString(path)},
                                {QStringLiteral("name"), toQString(Path::lastComponent(path))}});
    }
    return list;
}

// The standardized paths that `suggestionCandidates` leaves out. Unlike `watchedFolders`, it keeps
// the user's folders that do not exist at the moment and leaves out the browsers' folders.
std::set<std::string> AppController::watchedPaths() const {
    std::set<std::string> paths{Path::standardized(environment_.folders.downloads),
                                Path::standardized(environment_.folders.inbox)};
    for (const std::string& path : settings().get(Settings::watchFolderPaths))
        paths.insert(Path::standardized(path));
    return paths;
}

bool AppController::isWatching() const {
    return watcher_ && watcher_->isWatching();
}

QString AppController::watchingLine() const {
    if (isWatching()) {
        // A watched folder that went away is watched again when it comes back; until then,
        // nothing lands there to be caught.
        const std::vector<std::string> missing = watcher_->missingPaths();
        // Only the first missing folder is named, even when several are gone.
        if (!missing.empty()) {
            return QStringLiteral("Waiting for %1 to come back")
                .arg(toQString(Path::lastComponent(missing.front())));
        }
        // The added one stands for the inbox: with two watch folders of the user's the line ends
        // in "+3", with none in "+1". Browser folders are not counted.
        return QStringLiteral("Watching Downloads +%1")
            .arg(settings().get(Settings::watchFolderPaths).size() + 1);
    }
    // Reached only when nothing is being watched: failed paths tell a watcher that could not start
    // from one that was switched off.
    if (watcher_ && !watcher_->failedPaths().empty()) return QStringLiteral("Can't watch Downloads");
    return QStringLiteral("Paused");
}

}  // namespace qv

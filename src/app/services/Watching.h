#pragma once
// Watching for new documents: which folders are watched (Downloads, the inbox folder, the user's
// watch folders and the browsers' download folders), the one downloads watcher with its pause,
// the user's watch folders (stored through the preferences), and the one-line watching state the
// sidebar, the tray and Settings show. It decides nothing about what it catches: every batch the
// watcher reports is handed on through `filesCaught` (and the files its writers closed through
// `filesWritten`), and the capture queue takes it from there.
// It knows no QML beyond its uncreatable type; view models read it through plain C++.
//
// Threads: every member is called on the main thread. The watcher's streams run on threads of
// their own and hand their reports to this object's thread as queued calls, which are dropped
// once this object is gone.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "capture/DownloadsWatcher.h"
#include "places/UserFolders.h"
#include "services/Desktop.h"
#include "services/Preferences.h"

namespace qv {

class Watching final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its watching at start-up.")

public:
    // `preferences` and `picker` must outlive it. Watches nothing until `start`.
    Watching(Preferences& preferences, UserFolders folders, FilePicker& picker,
             QObject* parent = nullptr);
    ~Watching() override;

    // Starts a watcher when the stored setting asks for watching and none exists yet (a paused
    // one counts: a pause lasts until the user resumes). Makes the inbox folder when it is gone.
    void start();
    // The pause: stops a running watcher, else starts a new one over the folders as they are now
    // (a folder that could not be watched before is tried again).
    void toggleWatching();
    // Replaces the watcher by a running one over the folders as they are now.
    void rebuildWatcher();
    // Asks the user for a folder to watch; a new one is stored at the end of the watch folders
    // and watching restarts with it. Nothing on cancel or for a folder listed already.
    void addWatchFolder();
    // Forgets the watch folder (stored as given; a path not listed changes nothing stored) and
    // restarts watching without it.
    void removeWatchFolder(const QString& path);

    // The folders watched: Downloads, the inbox, the existing watch folders, then the browsers'
    // download folders not listed yet.
    std::vector<std::string> watchedFolders() const;
    // Downloads, the inbox and every watch folder (existing or not), standardized; suggestions
    // leave these out.
    std::set<std::string> watchedPaths() const;
    bool isWatching() const;
    // The one-line watching state: "Watching Downloads +N"; "Waiting for <folder> to come back"
    // while a watched folder is gone; "Can't watch Downloads" when no folder could be watched;
    // "Paused".
    QString watchingLine() const;
    // The current watcher, running or paused; none before the first start or when the setting
    // keeps watching off.
    const DownloadsWatcher* watcher() const { return watcher_.get(); }
    // The user's folders it watches: Downloads and the inbox among them.
    const UserFolders& userFolders() const { return folders_; }

signals:
    // Whether watching runs, the watched folders, the watcher's gaps or missing folders (and so
    // the watching line) may have changed.
    void watchingChanged();
    // One batch of new files the watcher caught in a watched folder, in the order it reported.
    void filesCaught(const std::vector<std::string>& files);
    // The files of one batch that their writers closed after writing, after that batch's new
    // files.
    void filesWritten(const std::vector<std::string>& files);

private:
    std::unique_ptr<DownloadsWatcher> makeWatcher();

    Preferences& preferences_;
    UserFolders folders_;
    FilePicker& picker_;
    std::unique_ptr<DownloadsWatcher> watcher_;
};

}  // namespace qv

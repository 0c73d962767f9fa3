#pragma once
// The one controller of the application: it owns the shared state the screens show and runs
// start-up, watching, the capture queue with its current file, the places and the folder index on
// top of the engine. It knows no QML: state is published as typed properties with change signals
// and as list models; actions are invokable methods.
//
// Its implementation is split by concern: AppController.cpp (construction, published state,
// hosted status, appearance), ControllerStartup.cpp, ControllerQueue.cpp, ControllerCurrentFile.cpp,
// ControllerWatching.cpp, ControllerPlaces.cpp, ControllerIndex.cpp and ControllerWindows.cpp.
//
// Threads: every member is called on the main thread, the thread that made the controller. Slow
// work runs on the serial work queue (WorkQueue.h) and comes back as queued calls; a result that
// belongs to a file is published only while that file is still current (Currency.h). Watchers hand
// their reports to the main thread. Delays and debounces go through the Scheduler given.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "capture/DownloadsWatcher.h"
#include "controller/Currency.h"
#include "controller/DeferredFileIndex.h"
#include "controller/Desktop.h"
#include "controller/EngineServices.h"
#include "controller/FileStamp.h"
#include "controller/IndexWork.h"
#include "controller/SharedPool.h"
#include "controller/UserFolders.h"
#include "controller/ValueListModel.h"
#include "controller/WorkQueue.h"
#include "model/CloudRoot.h"
#include "model/FileFeatures.h"
#include "model/FilingEvent.h"
#include "model/IndexedFolder.h"
#include "model/Suggestion.h"
#include "places/FolderSpotlight.h"
#include "places/PlacesWatcher.h"
#include "places/PlatformLayout.h"
#include "platform/FolderNameQuery.h"
#include "platform/Mounts.h"
#include "platform/Scheduler.h"

class QAbstractItemModel;

namespace qv {

// What the controller is given besides the engine services and the desktop facilities.
struct ControllerEnvironment {
    UserFolders folders;
    // Runs on the main thread; delays and debounces.
    Scheduler& scheduler;
    const MountTable& mounts;
    PlatformLayout layout;
    // Connects to the desktop's file index; called once, on the work queue (it blocks on the
    // session bus). Null, or a null result: there is none.
    std::function<std::unique_ptr<FolderNameQuery>()> connectFileIndex;
};

class AppController final : public QObject {
    Q_OBJECT

    Q_PROPERTY(QAbstractItemModel* queue READ queueModel CONSTANT)
    Q_PROPERTY(int queueLength READ queueLength NOTIFY queueChanged)
    Q_PROPERTY(QString currentFile READ currentFileText NOTIFY queueChanged)
    Q_PROPERTY(QAbstractItemModel* recentlySkipped READ skippedModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* recentEvents READ eventsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* roots READ rootsModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* unpluggedPlaces READ unpluggedModel CONSTANT)
    Q_PROPERTY(QAbstractItemModel* foldersAZ READ foldersAZModel CONSTANT)
    Q_PROPERTY(IndexStateKind indexState READ indexStateKind NOTIFY indexStateChanged)
    Q_PROPERTY(QString indexingPlace READ indexingPlace NOTIFY indexStateChanged)
    Q_PROPERTY(int indexCount READ indexCount NOTIFY indexStateChanged)
    Q_PROPERTY(QString currentSourceDomain READ currentSourceDomainText NOTIFY currentSourceDomainChanged)
    Q_PROPERTY(bool rememberSourceRule READ rememberSourceRule NOTIFY rememberSourceRuleChanged)
    Q_PROPERTY(QString filingProblem READ filingProblemText NOTIFY filingProblemChanged)
    Q_PROPERTY(int currentZipFileCount READ currentZipFileCountValue NOTIFY currentZipFileCountChanged)
    Q_PROPERTY(QString lastFiledSummary READ lastFiledSummaryText NOTIFY lastFiledSummaryChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString renameText READ renameText WRITE setRenameText NOTIFY renameTextChanged)
    Q_PROPERTY(QString searchQuery READ searchQuery WRITE setSearchQuery NOTIFY searchQueryChanged)
    Q_PROPERTY(bool reduceSize READ reduceSize WRITE setReduceSize NOTIFY reduceSizeChanged)
    Q_PROPERTY(int reduceTargetMB READ reduceTargetMB WRITE setReduceTargetMB NOTIFY reduceTargetMBChanged)
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool followSystemAppearance READ followSystemAppearance WRITE setFollowSystemAppearanceFlag NOTIFY followSystemAppearanceChanged)
    Q_PROPERTY(bool hostedConfigured READ hostedConfigured NOTIFY hostedStatusChanged)
    Q_PROPERTY(int hostedCallsToday READ hostedCallsToday NOTIFY hostedStatusChanged)
    Q_PROPERTY(bool isFiling READ isFiling NOTIFY filingChanged)
    Q_PROPERTY(bool isBatchFiling READ isBatchFiling NOTIFY filingChanged)
    Q_PROPERTY(bool watching READ isWatching NOTIFY watchingChanged)
    Q_PROPERTY(QString watchingLine READ watchingLine NOTIFY watchingChanged)
    Q_PROPERTY(QString selectedRootID READ selectedRootIDText NOTIFY selectedRootIDChanged)
    Q_PROPERTY(bool showMenuBarItem READ showMenuBarItem NOTIFY menuBarItemChanged)
    Q_PROPERTY(bool trayAvailable READ trayAvailable NOTIFY menuBarItemChanged)
    Q_PROPERTY(bool onboardingActive READ onboardingActive NOTIFY onboardingActiveChanged)

public:
    // Progress of the folder index: a place being read (its name and the folders found in it so
    // far), ready (with the number of folders), nothing done yet, or no enabled place.
    enum class IndexStateKind { indexing, ready, idle, empty };
    Q_ENUM(IndexStateKind)

    struct IndexState {
        IndexStateKind kind = IndexStateKind::idle;
        std::string placeName;  // indexing only
        std::int64_t count = 0;  // indexing: folders found; ready: folders indexed
        bool operator==(const IndexState&) const = default;
    };

    // A file the capture filter rejected or the user set aside, with the reason shown for it.
    // Each entry has its own id, also two entries for the same file and reason.
    struct SkippedFile {
        std::string id;
        std::string path;
        std::string reason;
        bool operator==(const SkippedFile&) const = default;
    };

    // Limits and delays the Parts of the controller share.
    static constexpr std::size_t skippedLimit = 12;
    static constexpr std::size_t recentEventsLimit = 30;
    static constexpr std::int64_t recentFoldersLimit = 12;
    static constexpr std::chrono::seconds inboxCatchUpWindow{600};
    static constexpr std::chrono::milliseconds sourceDomainRetryDelay{700};
    static constexpr int sourceDomainRetries = 4;
    static constexpr std::chrono::milliseconds placesDebounceDelay{2000};
    static constexpr std::size_t maxTextChars = 2000;
    static constexpr std::int64_t indexFormat = 2;

    // Builds the controller over the engine services; starts nothing (see `bootstrap`).
    AppController(EngineServices services, ControllerEnvironment environment, Desktop desktop,
                  QObject* parent = nullptr);
    ~AppController() override;

    // --- Start-up (ControllerStartup.cpp) ---

    // Applies the stored appearance and, at its first call only, finds the places, starts
    // watching, restores the waiting files, catches up on the inbox, loads the filing events and
    // the folder index and brings the index up to date. Never waits for the work it starts.
    void bootstrap();
    // Whether onboarding is to be shown; records onboarding as done when filings exist already.
    bool needsOnboarding();
    // True only when WENDIX_SHOW_ONBOARDING is exactly "1"; read at each call.
    static bool onboardingPreview();
    // Lists the Downloads folder once off the main thread (the listing is what a sandbox asks
    // consent for) and calls `done` on the main thread with whether it could be listed.
    void requestDownloadsAccess(std::function<void(bool)> done);
    // Shows the tray item (when the desktop has a tray) with the current state.
    void installTrayItem();
    // Told the queue length at every change of the current file (the launcher badge).
    void setQueueLengthObserver(std::function<void(int)> observer);

    // --- Engine services and published state (AppController.cpp) ---

    // True when no work of the controller is waiting, running or undelivered: neither on the work
    // queue nor on the shared pool (zip counts, sorting the folder list, starting the place
    // watcher, connecting to the file index).
    bool isSettled() const { return work_->isIdle() && backgroundTasks_ == 0; }

    Settings& settings() const { return *services_.settings; }
    Store& store() { return *services_.store; }
    FileMover& mover() { return *services_.mover; }
    WorkQueue& work() { return *work_; }

    // Reads on the work queue whether a hosted-model key is found, then publishes it together
    // with the number of hosted calls made today.
    void refreshHostedStatus();
    bool hostedConfigured() const { return hostedConfigured_; }
    int hostedCallsToday() const { return hostedCallsToday_; }

    // The stored appearance: "dusk", "light" or "dark". Every assignment stores it and notifies,
    // also when it does not change; any other text is taken as "dusk".
    QString appearance() const { return appearance_; }
    void setAppearance(const QString& appearance);
    bool followSystemAppearance() const { return followSystemAppearance_; }
    void setFollowSystemAppearanceFlag(bool on);
    // Follows the system's dark mode: when on, the appearance becomes dark or light at once.
    Q_INVOKABLE void setFollowSystemAppearance(bool on, bool systemIsDark);

    QString status() const { return status_; }
    QString renameText() const { return renameText_; }
    void setRenameText(const QString& text);
    QString searchQuery() const { return searchQuery_; }
    void setSearchQuery(const QString& text);
    bool reduceSize() const { return reduceSize_; }
    void setReduceSize(bool on);
    int reduceTargetMB() const { return reduceTargetMB_; }
    void setReduceTargetMB(int megabytes);
    bool isFiling() const { return isFiling_; }
    bool isBatchFiling() const { return isBatchFiling_; }

    // --- Capture queue (ControllerQueue.cpp) ---

    // The waiting files, current file first.
    const std::vector<std::string>& queue() const { return queueModel_.rows(); }
    std::optional<std::string> currentFile() const;
    int queueLength() const { return static_cast<int>(queue().size()); }
    QString currentFileText() const;
    const std::vector<SkippedFile>& recentlySkipped() const { return skippedModel_.rows(); }

    // Catches files: drops those waiting already, sets aside what the capture filter rejects and
    // places the rest (at the back while the user is filing or looking at the window, else at
    // the front). The current file reported again after it changed on disk is read again (a
    // download renamed over its empty placeholder). `handedOver`: the user gave the files
    // directly.
    void enqueue(const std::vector<std::string>& paths, bool handedOver);
    // Queues the regular files put directly into the inbox folder within the catch-up window.
    void catchUpOnInbox();
    // A file the user dropped on the window or otherwise handed over directly.
    Q_INVOKABLE void enqueueHandedOver(const QString& path);
    Q_INVOKABLE void setAsideCurrent();
    Q_INVOKABLE void leaveCurrent();
    Q_INVOKABLE void fileSkippedAnyway(const QString& skippedID);
    Q_INVOKABLE void forgetSkipped(const QString& skippedID);
    Q_INVOKABLE void clearSkipped();
    Q_INVOKABLE void enqueueDroppedData(const QByteArray& data, const QString& extension);
    Q_INVOKABLE void pickFilesManually();
    Q_INVOKABLE void trashCurrent();
    Q_INVOKABLE void trashAllWaiting();

    // --- Current file (ControllerCurrentFile.cpp) ---

    // Starts the current file afresh after the queue changed: resets the per-file state, reads
    // what is known at once, starts reading the file, saves the queue, tells the badge and the
    // tray, and shows or hides the window.
    void onCurrentChanged(bool keepingWindowOpen);
    // Shows the window while a file waits or a filed summary shows; otherwise hides it, unless
    // `keepingOpen`. Nothing while onboarding shows.
    void syncFilingWindow(bool keepingOpen);
    // Reads the current file on the work queue; its features are published while it is still the
    // current file (and was not rewritten meanwhile). Ranking the file joins this step.
    void computeSuggestions();
    const std::optional<FileFeatures>& lastFeatures() const { return lastFeatures_; }
    const std::vector<Suggestion>& suggestions() const { return suggestions_; }
    std::optional<std::string> currentSourceDomain() const { return currentSourceDomain_; }
    QString currentSourceDomainText() const;
    bool rememberSourceRule() const { return rememberSourceRule_; }
    QString filingProblemText() const;
    std::optional<int> currentZipFileCount() const { return currentZipFileCount_; }
    int currentZipFileCountValue() const { return currentZipFileCount_.value_or(-1); }
    QString lastFiledSummaryText() const;

    // --- Watching (ControllerWatching.cpp) ---

    void startWatching();
    Q_INVOKABLE void toggleWatching();
    Q_INVOKABLE void addWatchFolder();
    Q_INVOKABLE void removeWatchFolder(const QString& path);
    // The user's watch folders as {id: path, name: last path component}, in stored order.
    Q_INVOKABLE QVariantList watchFolderList() const;
    // The folders watched: Downloads, the inbox, the existing watch folders, then the browsers'
    // download folders not listed yet.
    std::vector<std::string> watchedFolders() const;
    // Downloads, the inbox and every watch folder (existing or not), standardized; suggestions
    // leave these out.
    std::set<std::string> watchedPaths() const;
    bool isWatching() const;
    QString watchingLine() const;
    const DownloadsWatcher* watcher() const { return watcher_.get(); }

    // --- Places (ControllerPlaces.cpp) ---

    const std::vector<CloudRoot>& roots() const { return rootsModel_.rows(); }
    void setRoots(std::vector<CloudRoot> roots);
    const std::vector<CloudRoot>& unpluggedPlaces() const { return unpluggedModel_.rows(); }
    std::vector<CloudRoot> enabledRoots() const;
    void refreshRoots();
    void restartPlacesWatcher();
    // Adds Documents and Desktop as local places (those not stored yet) and reads them into the
    // index. Nothing while onboarding shows: there the user chooses (see `startFromOnboarding`).
    Q_INVOKABLE void seedStartingPlaces();
    // The place watcher's report of places whose folders changed on disk: they are read again
    // (the enabled ones, without progress) once no report came for the debounce delay.
    void placesChanged(const std::unordered_set<std::string>& placeIDs);
    // The running place watcher; its streams are started off the main thread (watching a large
    // place takes a while), so it appears a moment after the places change.
    const PlacesWatcher* placesWatcher() const { return placesWatcher_.get(); }
    std::optional<std::string> selectedRootID() const { return selectedRootID_; }
    QString selectedRootIDText() const;
    // Filters the results to one place (none: all) and remembers it as the default.
    void setDrive(const std::optional<std::string>& rootID);

    // --- Folder index (ControllerIndex.cpp) ---

    const std::vector<IndexedFolder>& folders() const { return folders_; }
    void setFolders(std::vector<IndexedFolder> folders);
    // The active folders in alphabetical order; sorted off the main thread, so it follows a change
    // of the folders or places a moment later.
    const std::vector<IndexedFolder>& foldersAZ() const { return foldersAZModel_.rows(); }
    std::vector<IndexedFolder> activeFolders() const;
    const IndexState& indexState() const { return indexState_; }
    IndexStateKind indexStateKind() const { return indexState_.kind; }
    QString indexingPlace() const;
    int indexCount() const { return static_cast<int>(indexState_.count); }
    void reindex();
    void reindexPlaces(const std::unordered_set<std::string>& placeIDs);
    // Adds `terms` to the learned part of the folder's profile: stored on the work queue (after
    // any read of the index asked for before), then published. Learning from a filing ends here.
    void storeLearnedTerms(const std::string& folderID, const std::string& terms);

    // --- Windows and the tray item (ControllerWindows.cpp) ---

    // The stored choice to show the tray item.
    bool showMenuBarItem() const;
    // Whether the desktop shows tray items; without a tray the choice has no effect.
    bool trayAvailable() const;
    // Stores the choice, installs or removes the tray item accordingly and announces the change.
    Q_INVOKABLE void setShowMenuBarItem(bool on);
    // True from `presentOnboarding` until onboarding finishes.
    bool onboardingActive() const { return onboardingActive_; }
    // Shows the main window (made on first use) and gives it the focus.
    Q_INVOKABLE void presentMainWindow();
    // Marks onboarding as running and shows its window (made when there is none) with the focus.
    Q_INVOKABLE void presentOnboarding();
    // Ends onboarding: records it as done (unless the preview switch is on), closes its window and
    // shows the main window. Also run when the user closes the onboarding window.
    Q_INVOKABLE void finishOnboarding();
    // Onboarding's "Start": adds the starting places, then finishes onboarding.
    Q_INVOKABLE void startFromOnboarding();
    // Someone asked for the application (a second launch): the onboarding window while onboarding
    // runs, else the main window.
    void reopen();
    // Gives the main window's frame the dark or light look of the palette shown in it.
    Q_INVOKABLE void applyWindowAppearance(bool dark);

    QAbstractItemModel* queueModel() { return &queueModel_; }
    QAbstractItemModel* skippedModel() { return &skippedModel_; }
    QAbstractItemModel* eventsModel() { return &eventsModel_; }
    QAbstractItemModel* rootsModel() { return &rootsModel_; }
    QAbstractItemModel* unpluggedModel() { return &unpluggedModel_; }
    QAbstractItemModel* foldersAZModel() { return &foldersAZModel_; }
    const std::vector<FilingEvent>& recentEvents() const { return eventsModel_.rows(); }

signals:
    void queueChanged();
    void indexStateChanged();
    void currentSourceDomainChanged();
    void rememberSourceRuleChanged();
    void filingProblemChanged();
    void currentZipFileCountChanged();
    void lastFiledSummaryChanged();
    void statusChanged();
    void renameTextChanged();
    void searchQueryChanged();
    void reduceSizeChanged();
    void reduceTargetMBChanged();
    void appearanceChanged();
    void followSystemAppearanceChanged();
    void hostedStatusChanged();
    void filingChanged();
    void watchingChanged();
    void selectedRootIDChanged();
    void menuBarItemChanged();
    void onboardingActiveChanged();
    void foldersChanged();
    void suggestionsChanged();
    void lastFeaturesChanged();
    // The folder index is loaded and the on-device ranker has gone over it once.
    void rankerWarmed();

private:
    using FileTicket = Currency<std::string>::Ticket;

    // Runs `job()` on the shared pool, then `deliver(result)` on the main thread; counted by
    // `isSettled`.
    template <typename Job, typename Deliver>
    void runInBackground(Job job, Deliver deliver) {
        ++backgroundTasks_;
        runOnSharedPool(this, std::move(job), [this, deliver](auto result) mutable {
            --backgroundTasks_;
            deliver(std::move(result));
        });
    }

    // Queue.
    void setQueue(std::vector<std::string> paths);
    bool pruneQueue();
    void catchNewFiles(std::vector<std::string> paths);
    void placeArrivals(const std::vector<std::string>& paths);
    void noteSkipped(const std::string& path, const std::string& reason);
    void setSkipped(std::vector<SkippedFile> entries);
    void setFilingProblem(std::optional<QString> problem);
    void setStatus(const QString& status);

    // Current file.
    void rereadCurrentFile();
    void countZipEntries(const FileTicket& ticket);
    void retrySourceDomain(const std::string& path, int attempt);
    void setCurrentSourceDomain(std::optional<std::string> domain);
    // True exactly when a source rule exists for the current file's domain.
    void refreshRememberSourceRule();
    void setCurrentZipFileCount(std::optional<int> count);
    void setLastFiledSummary(std::optional<QString> summary);
    void setSuggestions(std::vector<Suggestion> suggestions);
    void refreshTray();

    // Watching.
    std::unique_ptr<DownloadsWatcher> makeWatcher();
    void rebuildWatcher();

    // Places.
    std::vector<CloudRoot> allRoots() const;
    std::vector<CloudRoot> customCloudRootObjects() const;
    std::vector<CloudRoot> localRoots() const;
    std::vector<CloudRoot> unpluggedRoots() const;
    void addStartingPlaces();
    void watchDrives();
    std::unordered_set<std::string> enabledRootIDs() const;

    // Folder index.
    void refreshFolderLists();
    void setIndexState(IndexState state);
    // A read of `places` with the settings it uses, taken now.
    IndexWork::PlaceRead placeRead(std::vector<CloudRoot> places) const;
    // Reports a read's progress as the index state, from the work queue.
    FolderIndexer::OnProgress progressReporter();
    void readPlaces(std::vector<CloudRoot> places, bool showProgress);
    void indexRoot(const CloudRoot& place);
    void reindexIfFoldersWentMissing(const std::vector<IndexedFolder>& stored);
    void warmRanker();

    // Start-up.
    void seedRecentFolders();
    void restoreWaitingFiles();
    void connectFileIndex();

    EngineServices services_;
    ControllerEnvironment environment_;
    Desktop desktop_;

    int backgroundTasks_ = 0;
    bool didBootstrap_ = false;
    bool isFiling_ = false;
    bool isBatchFiling_ = false;
    bool onboardingActive_ = false;
    std::function<void(int)> queueLengthObserver_;

    ValueListModel<std::string> queueModel_;
    Currency<std::string> currentFile_;
    std::optional<FileStamp> currentStamp_;  // the current file as it was when it was read
    ValueListModel<SkippedFile> skippedModel_;
    ValueListModel<FilingEvent> eventsModel_;
    std::vector<Suggestion> suggestions_;
    std::optional<FileFeatures> lastFeatures_;
    std::optional<std::string> currentSourceDomain_;
    bool rememberSourceRule_ = false;
    std::optional<QString> filingProblem_;
    std::optional<int> currentZipFileCount_;
    std::optional<QString> lastFiledSummary_;
    QString status_;
    QString renameText_;
    QString searchQuery_;
    bool reduceSize_ = false;
    int reduceTargetMB_ = 10;
    QString appearance_ = QStringLiteral("dusk");
    bool followSystemAppearance_ = false;
    bool hostedConfigured_ = false;
    int hostedCallsToday_ = 0;

    std::unique_ptr<DownloadsWatcher> watcher_;

    ValueListModel<CloudRoot> rootsModel_;
    ValueListModel<CloudRoot> unpluggedModel_;
    std::shared_ptr<PlacesWatcher> placesWatcher_;
    Currency<int> placesWatcherStart_;
    std::unordered_set<std::string> pendingPlaceIDs_;
    std::optional<Scheduler::TaskID> placesDebounce_;
    std::optional<std::string> selectedRootID_;

    std::vector<IndexedFolder> folders_;
    ValueListModel<IndexedFolder> foldersAZModel_;
    Currency<int> folderListSort_;
    IndexState indexState_;

    DeferredFileIndex fileIndex_;
    FolderSpotlight spotlight_;

    // Last, so it is destroyed first: its worker joins before anything its jobs use goes away.
    std::unique_ptr<WorkQueue> work_;
};

}  // namespace qv

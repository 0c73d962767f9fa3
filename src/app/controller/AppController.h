#pragma once
// The application's controller: start-up, what belongs to the current file, the suggestions and
// result list, filing, put-back, batches, new folders, windows and resets, on top of the engine,
// of the folder index (services/FolderIndex.h), of the watching (services/Watching.h) and of the
// capture queue (services/CaptureQueue.h), which it is given: what the watching catches joins
// the queue, and the controller starts the current file afresh whenever the queue says so. It
// knows no QML beyond the few properties the views read: state is plain C++ with change signals
// and list models; actions are plain methods the view models call.
//
// Its implementation is split by concern: AppController.cpp (construction, published state,
// hosted status, appearance), ControllerStartup.cpp, ControllerCurrentFile.cpp,
// ControllerSuggestions.cpp, ControllerSearch.cpp, ControllerLearning.cpp, ControllerFiling.cpp,
// ControllerPutBack.cpp, ControllerBatch.cpp, ControllerNewFolders.cpp, ControllerWindows.cpp and
// ControllerResets.cpp.
//
// Threads: every member is called on the main thread, the thread that made the controller. Slow
// work runs on the shared serial work queue (WorkQueue.h) and comes back as queued calls; a
// result that belongs to a file is published only while that file is still current
// (Freshness.h). Watchers hand their reports to the main thread. Delays and debounces go through
// the Scheduler given.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "capture/FileProcessor.h"
#include "controller/BatchFiling.h"
#include "controller/Freshness.h"
#include "controller/DeferredFileIndex.h"
#include "controller/Desktop.h"
#include "controller/EngineServices.h"
#include "controller/IndexWork.h"
#include "controller/SharedPool.h"
#include "controller/UnpackMemory.h"
#include "controller/UserFolders.h"
#include "controller/ValueListModel.h"
#include "controller/WorkQueue.h"
#include "services/FolderIndex.h"
#include "services/CaptureQueue.h"
#include "services/Watching.h"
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
#include "services/Preferences.h"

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
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its controller at start-up.")

    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool followSystemAppearance READ followSystemAppearance WRITE setFollowSystemAppearanceFlag NOTIFY followSystemAppearanceChanged)

public:
    // A row of the result list as the views show it: the ranked folder with where it lives.
    struct ResultRow {
        Suggestion suggestion;
        std::string location;
        bool operator==(const ResultRow& other) const {
            return suggestion.folder == other.suggestion.folder &&
                   suggestion.score == other.suggestion.score &&
                   suggestion.reasons == other.suggestion.reasons && location == other.location;
        }
    };

    // Limits and delays the Parts of the controller share.
    static constexpr std::size_t recentEventsLimit = 30;
    static constexpr std::int64_t recentFoldersLimit = 12;
    static constexpr std::chrono::milliseconds sourceDomainRetryDelay{700};
    static constexpr int sourceDomainRetries = 4;
    static constexpr std::size_t maxTextChars = 2000;
    static constexpr std::int64_t indexFormat = 2;
    static constexpr std::size_t suggestionLimit = 4;
    static constexpr std::size_t mergedQueuePrefix = 4;
    static constexpr std::chrono::milliseconds everywhereScanDelay{150};
    static constexpr std::chrono::milliseconds filedSummaryDuration{2800};
    // How long a filing waits before it tries again a document that was still being written.
    static constexpr std::chrono::milliseconds filingRetryDelay{2000};

    // Builds the controller over the engine services, the preferences, the folder index and the
    // watching; starts nothing (see `bootstrap`). `preferences`, `index`, `watching` and `work`
    // must outlive it; `work` is stopped before it goes.
    AppController(EngineServices services, Preferences& preferences,
                  ControllerEnvironment environment, Desktop desktop, FolderIndex& index,
                  Watching& watching, CaptureQueue& queue, WorkQueue& work,
                  QObject* parent = nullptr);
    ~AppController() override;

    // --- Start-up (ControllerStartup.cpp) ---

    // Applies the stored appearance and, at its first call only, finds the places, starts
    // watching, restores the waiting files, catches up on the inbox, loads the filing events and
    // the folder index and brings the index up to date. Never waits for the work it starts: the
    // stored index loads on the work queue, so the window can be shown before it is in, and a
    // document waiting by then is ranked once it is (`FolderIndex::indexLoaded`).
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

    // --- Engine services and published state (AppController.cpp) ---

    // True when no work of the controller or the folder index is waiting, running or
    // undelivered: neither on the work queue nor on the shared pool (zip counts, sorting the
    // folder list, starting the place watcher, connecting to the file index).
    bool isSettled() const {
        return work_.isIdle() && poolTasks_.idle() && index_.isSettled();
    }

    // Every setting is read and written through the preferences.
    Preferences& settings() const { return preferences_; }
    // The clock every rule that depends on the time of day reads.
    const Clock& clock() const { return *services_.clock; }
    Store& store() { return *services_.store; }
    FileMover& mover() { return *services_.mover; }
    WorkQueue& work() { return work_; }

    // Reads on the work queue whether a hosted-model key is found, then publishes it together
    // with the number of hosted calls made today.
    void refreshHostedStatus();
    bool hostedConfigured() const { return hostedConfigured_; }

    // The stored appearance: "dusk", "light" or "dark". Every assignment stores it and notifies,
    // also when it does not change; any other text is taken as "dusk".
    QString appearance() const { return preferences_.appearance(); }
    void setAppearance(const QString& appearance);
    bool followSystemAppearance() const { return preferences_.followSystemAppearance(); }
    void setFollowSystemAppearanceFlag(bool on);
    // Follows the system's dark mode: when on, the appearance becomes dark or light at once.
    void setFollowSystemAppearance(bool on, bool systemIsDark);

    QString status() const { return status_; }
    QString renameText() const { return renameText_; }
    void setRenameText(const QString& text);
    bool reduceSize() const { return preferences_.reduceSizeByDefault(); }
    void setReduceSize(bool on);
    int reduceTargetMB() const { return preferences_.reduceTargetMB(); }
    void setReduceTargetMB(int megabytes);
    bool isFiling() const { return isFiling_; }
    bool isBatchFiling() const { return isBatchFiling_; }
    bool isReducing() const { return isReducing_; }
    bool isUnzipping() const { return isUnzipping_; }
    int batchTotal() const { return batchTotal_; }

    // --- Current file (ControllerCurrentFile.cpp) ---

    // Starts the current file afresh after the queue changed: resets the per-file state, reads
    // what is known at once, starts reading the file, saves the queue, tells the badge and the
    // tray, and shows or hides the window.
    void onCurrentChanged(bool keepingWindowOpen);
    // Shows the window while a file waits or a filed summary shows, when the user wants it to open
    // on its own; otherwise hides it, unless `keepingOpen`. Nothing while onboarding shows.
    void syncFilingWindow(bool keepingOpen);
    const std::optional<FileFeatures>& lastFeatures() const { return lastFeatures_; }
    const std::vector<Suggestion>& suggestions() const { return suggestions_; }
    std::optional<std::string> currentSourceDomain() const { return currentSourceDomain_; }
    QString currentSourceDomainText() const;
    bool rememberSourceRule() const { return rememberSourceRule_; }
    QString filingProblemText() const;
    std::optional<int> currentZipFileCount() const { return currentZipFileCount_; }
    QString lastFiledSummaryText() const;
    // The saving of the shrink the summary reports, in percent; absent (-1 for the views) when it
    // reports none.
    std::optional<int> lastFiledSaving() const { return lastFiledSaving_; }

    // --- Suggestions (ControllerSuggestions.cpp) ---

    // Reads the current file on the work queue and ranks the indexed folders for it (for the
    // features of the first waiting files together when several wait), leaving out folders never
    // to be suggested and the watched folders; the ranking and the file's own features are
    // published while it is still the current file (and was not rewritten meanwhile). An image's
    // title line is read after that and becomes the new name unless one was typed meanwhile.
    void computeSuggestions();
    // Adds the folder to the folders never suggested (nothing when listed) and ranks again.
    void neverSuggest(const QString& path);
    // Takes the folder off that list (storing it also when it was not listed) and ranks again.
    void suggestAgain(const QString& path);
    // Asks for folders never to suggest, adds the new ones and ranks again; nothing on cancel.
    void chooseFolderToNeverSuggest();
    // After a filing into `folder`: a rule for the current file's source domain follows the
    // folder when one existed for it, and is removed otherwise; nothing without a domain.
    void applySourceRule(const IndexedFolder& folder);
    // Where the folder lives, in words, by its place among all places.
    std::string location(const IndexedFolder& folder) const;

    // --- Result list and folder search (ControllerSearch.cpp) ---

    // The rows the Inbox offers, computed now: the folder of the source rule, then the recent
    // folders arranged with the suggestions.
    std::vector<Suggestion> displayResults() const;
    // The same rows for the views, with each folder's location; follows the controller's state a
    // turn of the event loop later.
    QAbstractItemModel* displayResultsModel() { return &displayResultsModel_; }
    // Searches folders by name beyond the index: the desktop's file index at once, and a little
    // later a bounded scan of the cloud places and of the drives no file index covers. What is
    // found gathers in `everywhereMatches`; an empty text clears them.
    void searchEverywhere(const QString& query);
    const std::vector<IndexedFolder>& everywhereMatches() const { return everywhereModel_.rows(); }
    QAbstractItemModel* everywhereModel() { return &everywhereModel_; }

    // --- Learning (ControllerLearning.cpp) ---

    // Teaches the folder the rare words of a filing: the words of `name` (the filed file's or
    // zip's name), of `features` (the filed file's own, or none) and `extraTerms` are counted now;
    // when the features are not known yet, `unreadFile` (where the filed file now lies) is read on
    // the work queue instead. The lesson is weighed against the index on the work queue and stored
    // through `storeLearnedTerms`. Nothing happens for a folder not in the index.
    void learnFromFiling(const std::string& folderID, std::optional<FileFeatures> features,
                         const std::string& name, std::vector<std::string> extraTerms,
                         std::optional<std::string> unreadFile = std::nullopt);

    // --- Filing one file (ControllerFiling.cpp) ---

    // Files the current file into `folder` (adopted into the index first): a zip is unpacked into
    // it, anything else takes the typed name, is shrunk when asked and moved; the shrink, the
    // unpacking and the move run off the main thread with `isFiling` set. Then the history,
    // counters, recent folders, source rule and the folder's profile follow, and the next file
    // becomes current. A file already in the folder just leaves the queue. Nothing while a
    // shrink, an unpack, a move or a batch runs; failures reach `filingProblem`. A document the
    // mover finds still being written stays current and is filed again a moment later.
    void fileCurrent(const IndexedFolder& folder);
    // `fileCurrent` for a folder named by its path (indexed, found, or any folder on disk).
    void fileCurrentTo(const QString& folderPath);
    // The index's own row of a destination: an indexed folder, a new row for a folder inside a
    // place, or a folder outside every place made a local place of its own (and read); none when
    // it is not on disk.
    std::optional<IndexedFolder> adopt(const IndexedFolder& folder);
    // `adopt` for a folder named by its path; the adopted folder's id, or "" when none.
    QString adoptFolder(const QString& folderPath);
    // True when the file lies directly in the folder.
    static bool holds(const IndexedFolder& folder, const std::string& file);
    // The latest single filing that can be put back; none after an unpack of several items.
    const std::optional<FilingEvent>& lastUndoable() const { return lastUndoable_; }

    // --- Put-back (ControllerPutBack.cpp) ---

    // Puts the filing back where its file came from (a document that came from one of the
    // program's own temporary folders, data dropped by an earlier version or a zip's item, goes
    // to Downloads instead; data dropped now waited in the inbox folder and goes back there;
    // a shrunk copy was recorded as the caught file, so it returns there) and records it. The
    // move runs off the main thread; the status then names the folder it went back to, or says
    // why it failed, and `done` (when given) hears the failure's text, or none on success. A file
    // put back into a watched folder joins the queue like any file that lands there. The Inbox's
    // problem line, which belongs to the current file, is left alone. A second put-back of a
    // filing whose put-back is under way does nothing.
    void undo(FilingEvent event, std::function<void(std::optional<QString>)> done = {});
    // What went wrong in a filing step, or in a put-back the user made from a screen that is
    // about to go: the status and the Inbox's problem line (the empty Inbox's too), until the
    // next filing or the next current file.
    void reportProblem(const QString& problem);

    // --- Batch filing (ControllerBatch.cpp) ---

    // Files every waiting file into `folder` in one run on the work queue: zips are unpacked, the
    // rest named and shrunk as for one file. Files already in the folder leave the queue unfiled;
    // a file that could not be filed stays waiting and is reported. Nothing while a shrink, an
    // unpack or another batch runs.
    void fileAllRemaining(const IndexedFolder& folder);

    // --- New folders (ControllerNewFolders.cpp) ---

    // Makes the typed folder path at the top of the place (a Google Drive place: inside its
    // "My Drive"), adds every new level to the index, remembers the deepest as recently used and,
    // with `fileIt`, files the current file into it. Returns the deepest folder; none when nothing
    // was made (with `fileIt` and no waiting file, silently; otherwise with a problem reported).
    std::optional<IndexedFolder> createFolderAndFile(const std::string& typed,
                                                     const CloudRoot& place, bool fileIt);
    // The same inside `parent`, which is adopted first; a place's own folder takes them where
    // the place does.
    std::optional<IndexedFolder> createFolderAndFile(const std::string& typed,
                                                     const IndexedFolder& parent, bool fileIt);
    // Why the last of the four calls that make new folders made nothing; none after one that made
    // its folder or stopped silently.
    const std::optional<QString>& newFolderProblem() const { return newFolderProblem_; }
    // The folder new top-level folders of the place are made in.
    static std::string writableBase(const CloudRoot& place);
    // The folder new folders typed for `parent` are made in: its place's writable base when it is
    // the place's own folder, else its own path; none when its place is not known.
    std::optional<std::string> newFolderBase(const IndexedFolder& parent) const;
    // Why no folder can be made in `base`: it is gone, or this user may not write into it.
    static std::optional<QString> newFolderBaseProblem(const std::string& base);

    // Adds Documents and Desktop as local places (those not stored yet) and reads them into the
    // index. Nothing while onboarding shows: there the user chooses (see `startFromOnboarding`).
    void seedStartingPlaces();

    // --- Windows and the tray item (ControllerWindows.cpp) ---

    // The stored choice to show the tray item.
    bool showMenuBarItem() const;
    // Stores the choice, installs or removes the tray item accordingly and announces the change.
    void setShowMenuBarItem(bool on);
    // True from `presentOnboarding` until onboarding finishes.
    bool onboardingActive() const { return onboardingActive_; }
    // Shows the main window (made on first use) and gives it the focus.
    void presentMainWindow();
    // Marks onboarding as running and shows its window (made when there is none) with the focus.
    void presentOnboarding();
    // Ends onboarding: records it as done (unless the preview switch is on), closes its window and
    // shows the main window. Also run when the user closes the onboarding window.
    void finishOnboarding();
    // Onboarding's "Start": adds the starting places, then finishes onboarding.
    void startFromOnboarding();
    // Someone asked for the application (a second launch): the onboarding window while onboarding
    // runs, else the main window.
    void reopen();
    // Gives the main window's frame the dark or light look of the palette shown in it.
    void applyWindowAppearance(bool dark);

    // --- Resets (ControllerResets.cpp) ---

    // Forgets what filings taught: every folder's keywords, filing count and time and the learned
    // part of its profile (stored on the work queue after the steps asked for before, then
    // published), the guesses and filing words, the recent and pinned folders, declined keyword
    // proposals, the never-suggest list and the source rules; learning starts anew now. The
    // filing history stays. A database failure is reported through `status`.
    void forgetLearned();
    // Back to the day of installing: the whole database (on the work queue, after the steps asked
    // for before), every setting but outside configuration and the update checker's schedule,
    // the filing events, folder list, unplugged places and chosen place, the waiting files and
    // the Set-aside list (the files stay where they are), the last summary and crash reports. The
    // appearance, shrink choice, tray item and watching follow the defaults again; the places are
    // found and read anew and onboarding shows. A database failure is reported through `status`.
    void startOver();
    // The user's folders the controller watches and seeds places from.
    const UserFolders& userFolders() const { return environment_.folders; }

    QAbstractItemModel* eventsModel() { return &eventsModel_; }
    // The folder index the controller files into and ranks over.
    FolderIndex& folderIndex() const { return index_; }
    // The watching that hands the capture queue the files it catches.
    Watching& watching() const { return watching_; }
    // The queue of waiting files the controller files from.
    CaptureQueue& captureQueue() const { return queue_; }
    const std::vector<FilingEvent>& recentEvents() const { return eventsModel_.rows(); }

signals:
    void currentSourceDomainChanged();
    void rememberSourceRuleChanged();
    void filingProblemChanged();
    void currentZipFileCountChanged();
    void lastFiledSummaryChanged();
    void statusChanged();
    void renameTextChanged();
    void reduceSizeChanged();
    void reduceTargetMBChanged();
    void appearanceChanged();
    void followSystemAppearanceChanged();
    void hostedStatusChanged();
    void filingChanged();
    void menuBarItemChanged();
    void onboardingActiveChanged();
    void suggestionsChanged();
    void lastFeaturesChanged();
    void lastUndoableChanged();
    // The recent folders, source rules or never-suggested folders in the settings changed.
    void filingChoicesChanged();

private:
    using FileTicket = Freshness<std::string>::Ticket;

    // Runs `job()` on the shared pool, then `deliver(result)` on the main thread; counted by
    // `isSettled`.
    template <typename Job, typename Deliver>
    void runInBackground(Job job, Deliver deliver) {
        poolTasks_.run(this, std::move(job), std::move(deliver));
    }

    // The capture queue's waiting files and current file, as the parts of the controller read
    // them.
    const std::vector<std::string>& queue() const { return queue_.files(); }
    std::optional<std::string> currentFile() const { return queue_.currentFile(); }
    // Tells the capture queue whether a filing or batch runs and which file it moves.
    void noteFilingUnderWay();
    void setFilingProblem(std::optional<QString> problem);
    void setStatus(const QString& status);

    // Current file.
    // Makes `path` the current subject: results of work asked for before are not published, and
    // reads not started yet are skipped (`currentRevision_`).
    void renewCurrentFile(std::string path);
    void rereadCurrentFile();
    void countZipEntries(const FileTicket& ticket);
    void retrySourceDomain(const std::string& path, int attempt);
    void setCurrentSourceDomain(std::optional<std::string> domain);
    // True exactly when a source rule exists for the current file's domain.
    void refreshRememberSourceRule();
    void setCurrentZipFileCount(std::optional<int> count);
    void setLastFiledSummary(std::optional<QString> summary,
                             std::optional<int> saving = std::nullopt);
    void setSuggestions(std::vector<Suggestion> suggestions);
    void refreshTray();

    // Suggestions.
    // The folders a ranking may suggest, shared with the work queue (the index's own folders, not
    // copies); remade only when the index, the enabled places, the never-suggested or the watched
    // folders changed.
    std::shared_ptr<const SharedFolders> suggestionCandidates();
    void readImageTitle(const FileTicket& ticket);
    // Stores the never-suggested folders, tells the views and ranks again when a file waits.
    void setNeverSuggestPaths(const std::vector<std::string>& paths);

    // Result list and folder search.
    // The recently used folders the result list offers, most recent first.
    std::vector<IndexedFolder> offeredRecentFolders() const;
    void scheduleDisplayResultsRefresh();
    void refreshDisplayResults();
    // The rows depend on the time through the recent folders' arrangement: the moment its rule
    // changes its answer gets a refresh of its own.
    void scheduleResultsExpiry();
    void mergeEverywhere(std::vector<IndexedFolder> found, const std::string& query);
    // A folder named by its path: the index's row, a found row, or a provisional row.
    IndexedFolder folderForPath(const std::string& path) const;

    // Filing.
    struct FilingRequest {
        std::string source;      // the file to move: the caught file or its shrunk copy
        std::string original;    // the caught file
        bool filedTemp = false;  // `source` is a shrunk copy
        IndexedFolder into;
        std::optional<std::string> renameTo;
        std::int64_t beforeSize = 0;
        std::optional<FileProcessor::Outcome> shrink;  // what a shrink asked for gave
        std::optional<Suggestion> guess;  // the first result row when the filing was asked for
        std::optional<FileFeatures> features;  // the caught file's own, when read by then
    };
    // What a move off the main thread gave: the filing's event, or why there is none.
    struct FilingMove {
        std::optional<FilingEvent> event;
        std::string problem;
        bool stillBeingWritten = false;
    };
    // A filing that waits for its document to be written completely.
    struct WaitingFiling {
        std::string file;
        IndexedFolder into;
    };
    void unzipCurrent(const std::string& zip, const IndexedFolder& folder);
    void finishUnzip(const std::string& zip, const IndexedFolder& folder,
                     const BatchFiling::ZipOutcome& outcome);
    // Moves the request's file (or the shrunk copy standing in for it) off the main thread, the
    // filing flag set meanwhile, then completes the filing.
    void moveFiling(FilingRequest request);
    void completeFiling(const FilingRequest& request, FilingMove move);
    // The end of a shrunk filing (FilingSteps::fileStandIn): the original goes to the trash, then
    // the note of the step is cleared and the copy given back. Returns the trash's message when
    // it refused the original; the note then stays for the next start.
    std::optional<std::string> finishStandIn(const std::string& original, const std::string& copy);
    // The document was still being written: the problem line says so and the filing is tried
    // again after `filingRetryDelay` (or when the watcher reports the file again) while the file
    // is still current.
    void waitToFile(const FilingRequest& request, const QString& reason);
    void retryWaitingFiling();
    void cancelFilingRetry();
    // The steps after filings into `folder`: its counters, the recent folders and the source rule.
    void noteFiledInto(const IndexedFolder& folder, std::int64_t filed, TimePoint at);
    void showFiledSummary(const QString& text, std::optional<int> saving = std::nullopt);
    // Selects the filed items in a file-manager window when the setting asks for it and the
    // desktop can; false when they were not shown.
    bool revealFiled(const std::vector<std::string>& paths);
    // The problem line of a destination that is gone.
    static QString goneProblem();
    // `adopt`, reporting a destination that is gone.
    std::optional<IndexedFolder> adoptDestination(const IndexedFolder& folder);
    std::optional<IndexedFolder> folderAtPath(const std::string& path);
    IndexedFolder makeIndexedFolder(const std::string& path, const CloudRoot& place) const;
    void setLastUndoable(std::optional<FilingEvent> event);
    void reloadRecentEvents();
    void setFilingFlags(bool filing, bool reducing, bool unzipping);

    // Batch filing.
    void finishBatch(const IndexedFolder& destination, BatchFiling::Outcome outcome);

    // New folders.
    // Makes `relative` (checked already) below `base` in `place`, indexes its levels, remembers
    // the deepest and files into it when asked.
    std::optional<IndexedFolder> makeFolders(const std::string& relative, const std::string& base,
                                             const CloudRoot& place, bool fileIt);
    // Reports why no new folder was made and remembers it as `newFolderProblem`.
    std::nullopt_t refuseNewFolder(const QString& problem);
    std::optional<IndexedFolder> indexCreatedFolders(const std::string& relative,
                                                     const std::string& base,
                                                     const CloudRoot& place);

    // Resets.
    void forgetLearnedSettings();

    // Start-up.
    void seedRecentFolders();
    // Once the stored index is in: reports a load that failed, warms the ranker, ranks the
    // waiting document and checks the index (read again when empty, missing folders, stale
    // vectors, an older format).
    void takeStoredIndex(const FolderIndex::StoredLoad& load);
    // Finishes the moves a run that stopped early left under way, and the shrunk filings it left
    // between filing the copy and trashing the original; then removes what it left in the
    // temporary folder. A move that still cannot be recorded is reported as the filing problem.
    void finishInterruptedWork();
    void finishStandIns();
    void connectFileIndex();

    EngineServices services_;
    Preferences& preferences_;
    ControllerEnvironment environment_;
    Desktop desktop_;

    PoolTasks poolTasks_;
    bool didBootstrap_ = false;
    bool isFiling_ = false;
    bool isBatchFiling_ = false;
    bool onboardingActive_ = false;
    bool isReducing_ = false;
    bool isUnzipping_ = false;
    int batchTotal_ = 0;

    Freshness<std::string> currentFile_;
    // The revision of `currentFile_`'s ticket, for work on other threads to see that its file is
    // no longer current before it starts reading it.
    std::shared_ptr<std::atomic<std::uint64_t>> currentRevision_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    ValueListModel<FilingEvent> eventsModel_;
    std::vector<Suggestion> suggestions_;
    std::optional<FileFeatures> lastFeatures_;
    std::optional<std::string> currentSourceDomain_;
    bool rememberSourceRule_ = false;
    std::optional<QString> filingProblem_;
    std::optional<int> currentZipFileCount_;
    std::optional<QString> lastFiledSummary_;
    std::optional<int> lastFiledSaving_;
    std::optional<Scheduler::TaskID> summaryClear_;
    // The user opened the window while the summary showed: its clearing leaves the window open.
    bool summaryKeepsWindow_ = false;
    std::optional<FilingEvent> lastUndoable_;
    std::optional<QString> newFolderProblem_;
    UnpackMemory unpackMemory_;
    std::optional<std::string> movingFile_;  // the caught file whose filing moves it now
    std::optional<std::string> titleOfferedFor_;  // the current file, once its title was read
    std::optional<WaitingFiling> waitingFiling_;
    std::optional<Scheduler::TaskID> filingRetry_;
    std::set<std::string> putBacksUnderWay_;  // the ids of the filings being put back
    QString status_;
    QString renameText_;
    bool hostedConfigured_ = false;

    // What the shared candidates were made from, so they are remade only when it changes.
    struct CandidateSource {
        std::uint64_t revision = 0;
        std::unordered_set<std::string> enabled;
        std::vector<std::string> neverSuggested;
        std::set<std::string> watched;
        bool operator==(const CandidateSource&) const = default;
    };
    std::optional<CandidateSource> candidateSource_;
    std::shared_ptr<const SharedFolders> candidates_;

    ValueListModel<ResultRow> displayResultsModel_;
    bool displayResultsRefreshQueued_ = false;
    std::optional<Scheduler::TaskID> resultsExpiryItem_;
    ValueListModel<IndexedFolder> everywhereModel_;
    std::string everywhereQuery_;
    std::optional<Scheduler::TaskID> cloudScanItem_;

    DeferredFileIndex fileIndex_;
    FolderSpotlight spotlight_;

    FolderIndex& index_;
    Watching& watching_;
    CaptureQueue& queue_;
    // Stopped by the composition root before the services go: its worker joins first.
    WorkQueue& work_;
};

}  // namespace qv

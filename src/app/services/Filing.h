#pragma once
// Filing: what the Inbox shows about the current file besides its suggestions (the typed new name,
// the zip's item count, the problem line, the summary of the last filing, the status line), and
// everything that moves files: filing the current file, filing every waiting file at once,
// putting a filing back, making new folders, teaching the index what a filing showed, the filing
// history and the recovery of filings a run left half done. It files from the capture queue into
// the folder index, takes the result list and the current file's features from the suggestions,
// and tells them when the current file starts afresh. It knows no QML beyond its uncreatable
// type: state and the history are plain C++ with change signals.
//
// Its implementation is split by concern: Filing.cpp (construction, the current file, published
// state), FilingOne.cpp (one file), FilingPutBack.cpp, FilingBatch.cpp, FilingNewFolders.cpp and
// FilingLearning.cpp.
//
// Threads: every member is called on the main thread, the thread that made it. Moves, shrinks,
// unpacking and reading run on the shared serial work queue (WorkQueue.h) or the shared pool
// and come back as queued calls; a result that belongs to a file is published only while that
// file is still current (Freshness.h). Delays go through the Scheduler given.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "capture/BatchFiling.h"
#include "capture/FileProcessor.h"
#include "capture/UnpackMemory.h"
#include "model/CloudRoot.h"
#include "model/FileFeatures.h"
#include "model/FilingEvent.h"
#include "model/IndexedFolder.h"
#include "model/Suggestion.h"
#include "places/UserFolders.h"
#include "platform/FileStamp.h"
#include "platform/Scheduler.h"
#include "services/CaptureQueue.h"
#include "services/Desktop.h"
#include "services/EngineServices.h"
#include "services/FolderIndex.h"
#include "services/Freshness.h"
#include "services/Preferences.h"
#include "services/SharedPool.h"
#include "services/Suggestions.h"
#include "services/Watching.h"
#include "services/WorkQueue.h"

namespace qv {

class Filing final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its filing at start-up.")

public:
    // The facilities filing uses; those held by reference must outlive it.
    struct Environment {
        UserFolders folders;
        // Runs on the main thread; delays.
        Scheduler& scheduler;
        Trash& trash;
        // Shows filed items in a file manager; none when the desktop has none.
        FileViewer* viewer = nullptr;
    };

    static constexpr std::size_t recentEventsLimit = 30;
    static constexpr std::int64_t recentFoldersLimit = 12;
    static constexpr std::chrono::milliseconds filedSummaryDuration{2800};
    // How long a filing waits before it tries again a document that was still being written.
    static constexpr std::chrono::milliseconds filingRetryDelay{2000};

    // Builds filing over the engine services, the preferences, the folder index, the watching,
    // the capture queue and the suggestions; starts nothing. Those held by reference must outlive
    // it. What the queue reports again may be complete now: a filing waiting for it is tried.
    Filing(EngineServices services, Preferences& preferences, Environment environment,
           FolderIndex& index, Watching& watching, CaptureQueue& queue, Suggestions& suggestions,
           WorkQueue& work, QObject* parent = nullptr);
    ~Filing() override;

    // True when no step of filing runs on the shared pool or waits to be delivered.
    bool isSettled() const { return poolTasks_.idle(); }

    // --- The current file and the published state (Filing.cpp) ---

    // Starts the current file afresh after the queue changed: resets the per-file state, reads
    // what is known at once (nothing of a file still being written), has the suggestions start
    // it, saves the queue and announces `currentFileStarted` (the owner shows or hides the
    // window).
    void startCurrentFile(bool keepingWindowOpen);
    // The current file was reported again with other content, or its writer finished it: it is
    // read anew.
    void rereadCurrentFile();

    // The status line: the last filing's outcome, or why a step failed.
    QString status() const { return status_; }
    // Shows `status` on the status line.
    void showStatus(const QString& status);
    // The new name typed for the current file.
    QString renameText() const { return renameText_; }
    void setRenameText(const QString& text);
    bool isFiling() const { return isFiling_; }
    bool isBatchFiling() const { return isBatchFiling_; }
    bool isReducing() const { return isReducing_; }
    bool isUnzipping() const { return isUnzipping_; }
    int batchTotal() const { return batchTotal_; }
    QString filingProblemText() const;
    std::optional<int> currentZipFileCount() const { return currentZipFileCount_; }
    QString lastFiledSummaryText() const;
    // True while the summary of the last filing shows.
    bool showsFiledSummary() const { return lastFiledSummary_.has_value(); }
    // The saving of the shrink the summary reports, in percent; absent (-1 for the views) when it
    // reports none.
    std::optional<int> lastFiledSaving() const { return lastFiledSaving_; }
    // What went wrong in a filing step, or in a put-back the user made from a screen that is
    // about to go: the status and the Inbox's problem line (the empty Inbox's too), until the
    // next filing or the next current file.
    void reportProblem(const QString& problem);

    // --- Filing one file (FilingOne.cpp) ---

    // Files the current file into `folder` (adopted into the index first): a zip is unpacked into
    // it, anything else takes the typed name, is shrunk when asked and moved; the shrink, the
    // unpacking and the move run off the main thread with `isFiling` set. Then the history,
    // counters, recent folders, source rule and the folder's profile follow, and the next file
    // becomes current; `isFiling` is cleared only after that, so that what the Inbox shows
    // changes once (a failed filing clears it first and keeps its file current). A file already in the folder just leaves the queue. Nothing while a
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

    // The filing history's latest events, newest first, as read last; `historyChanged` follows
    // every change.
    const std::vector<FilingEvent>& recentEvents() const { return recentEvents_; }
    // Reads the latest events of the history again; a failure is reported as a problem.
    void reloadRecentEvents();
    // Read from the store now, on the calling thread; they throw as the store does. The number of
    // the history's events of `action`:
    std::int64_t eventCount(FilingAction action) { return services_.store->eventCount(action); }
    // How many of the stored filings' sure guesses named the folder filed to, of how many.
    Store::GuessRecord guessRecord() { return services_.store->guessRecord(); }
    // The clock every rule that depends on the time of day reads.
    const Clock& clock() const { return *services_.clock; }
    // Finishes the moves a run that stopped early left under way, and the shrunk filings it left
    // between filing the copy and trashing the original; then removes what it left in the
    // temporary folder. A move that still cannot be recorded is reported as the filing problem.
    void finishInterruptedWork();
    // Back to a fresh start: no events shown, the current file started afresh (keeping the
    // window), no summary and an empty status line.
    void forgetShownHistory();

    // --- Put-back (FilingPutBack.cpp) ---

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

    // --- Batch filing (FilingBatch.cpp) ---

    // Files every waiting file into `folder` in one run on the work queue: zips are unpacked, the
    // rest named and shrunk as for one file. Files already in the folder leave the queue unfiled;
    // a file that could not be filed stays waiting and is reported; `isBatchFiling` is cleared
    // once the queue and the current file have changed. Nothing while a shrink, an unpack or
    // another batch runs.
    void fileAllRemaining(const IndexedFolder& folder);

    // --- New folders (FilingNewFolders.cpp) ---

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

    // --- Learning (FilingLearning.cpp) ---

    // Teaches the folder the rare words of a filing: the words of `name` (the filed file's or
    // zip's name), of `features` (the filed file's own, or none) and `extraTerms` are counted now;
    // when the features are not known yet, `unreadFile` (where the filed file now lies) is read on
    // the work queue instead. The lesson is weighed against the index on the work queue and stored
    // through `storeLearnedTerms`. Nothing happens for a folder not in the index.
    void learnFromFiling(const std::string& folderID, std::optional<FileFeatures> features,
                         const std::string& name, std::vector<std::string> extraTerms,
                         std::optional<std::string> unreadFile = std::nullopt);

signals:
    void filingProblemChanged();
    void currentZipFileCountChanged();
    void lastFiledSummaryChanged();
    void renameTextChanged();
    void filingChanged();
    // The current file started afresh; emitted last, after the queue was saved.
    void currentFileStarted(bool keepingWindowOpen);
    // The summary of the last filing went away when its time was up.
    void filedSummaryCleared();
    // The history's latest events (`recentEvents`) were replaced (also by the same ones).
    void historyChanged();

private:
    using FileTicket = Freshness<std::string>::Ticket;

    // Runs `job()` on the shared pool, then `deliver(result)` on the main thread; counted by
    // `isSettled`.
    template <typename Job, typename Deliver>
    void runInBackground(Job job, Deliver deliver) {
        poolTasks_.run(this, std::move(job), std::move(deliver));
    }

    Preferences& settings() const { return preferences_; }
    Store& store() { return *services_.store; }
    FileMover& mover() { return *services_.mover; }
    // The capture queue's waiting files and current file.
    const std::vector<std::string>& queue() const { return queue_.files(); }
    std::optional<std::string> currentFile() const { return queue_.currentFile(); }
    // Tells the capture queue whether a filing or batch runs and which file it moves.
    void noteFilingUnderWay();
    void setFilingProblem(std::optional<QString> problem);
    void setRecentEvents(std::vector<FilingEvent> events);

    // Counts the files of the current file when it is a zip that is not being written.
    void countZipEntries(const FileTicket& ticket);
    void setCurrentZipFileCount(std::optional<int> count);
    void setLastFiledSummary(std::optional<QString> summary,
                             std::optional<int> saving = std::nullopt);

    struct FilingRequest {
        std::string source;      // the file to move: the caught file or its shrunk copy
        std::string original;    // the caught file
        bool filedTemp = false;  // `source` is a shrunk copy
        IndexedFolder into;
        std::optional<std::string> renameTo;
        std::int64_t beforeSize = 0;
        std::optional<FileProcessor::Outcome> shrink;  // what a shrink asked for gave
        // The caught file as it was before a shrink read it; a copy stands in for no other.
        std::optional<FileStamp> shrunkFrom;
        std::optional<Suggestion> guess;       // the first result row when the filing was asked for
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
    void finishStandIns();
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
    void setFilingFlags(bool filing, bool reducing, bool unzipping);

    void finishBatch(const IndexedFolder& destination, BatchFiling::Outcome outcome);

    // Makes `relative` (checked already) below `base` in `place`, indexes its levels, remembers
    // the deepest and files into it when asked.
    std::optional<IndexedFolder> makeFolders(const std::string& relative, const std::string& base,
                                             const CloudRoot& place, bool fileIt);
    // Reports why no new folder was made and remembers it as `newFolderProblem`.
    std::nullopt_t refuseNewFolder(const QString& problem);
    std::optional<IndexedFolder> indexCreatedFolders(const std::string& relative,
                                                     const std::string& base,
                                                     const CloudRoot& place);

    EngineServices services_;
    Preferences& preferences_;
    Environment environment_;
    FolderIndex& index_;
    Watching& watching_;
    CaptureQueue& queue_;
    Suggestions& suggestions_;
    WorkQueue& work_;
    PoolTasks poolTasks_;

    bool isFiling_ = false;
    bool isBatchFiling_ = false;
    bool isReducing_ = false;
    bool isUnzipping_ = false;
    int batchTotal_ = 0;

    // The current file as filing's own reads see it (the zip count).
    Freshness<std::string> currentFile_;
    std::vector<FilingEvent> recentEvents_;
    std::optional<QString> filingProblem_;
    std::optional<int> currentZipFileCount_;
    std::optional<QString> lastFiledSummary_;
    std::optional<int> lastFiledSaving_;
    std::optional<Scheduler::TaskID> summaryClear_;
    std::optional<FilingEvent> lastUndoable_;
    std::optional<QString> newFolderProblem_;
    UnpackMemory unpackMemory_;
    std::optional<std::string> movingFile_;  // the caught file whose filing moves it now
    std::optional<WaitingFiling> waitingFiling_;
    std::optional<Scheduler::TaskID> filingRetry_;
    std::set<std::string> putBacksUnderWay_;  // the ids of the filings being put back
    QString status_;
    QString renameText_;
};

}  // namespace qv

#pragma once
// Suggestions: where the current file may go. It reads the current file (its features, its
// source domain and whether a source rule exists for it, an image's title line), ranks the
// indexed folders for it on the work queue, and offers the result list the Inbox shows (the
// source rule's folder, then the recent folders arranged with the ranking) together with the
// folder search beyond the index. It keeps the folders never to be suggested and, after a
// filing, the source rule. Its owner (the controller, which files) tells it when the current file
// starts afresh or must be read again, and when the recent folders or source rules were stored.
// It knows no QML beyond its uncreatable type: state and lists are plain C++ with change signals.
//
// Threads: every member is called on the main thread, the thread that made it. Reading and
// ranking run on the shared serial work queue (WorkQueue.h) and come back as queued calls; a
// result is published only while the file it belongs to is still current (Freshness.h), and
// work for a file that stopped being current before its turn came reads nothing. Delays go
// through the Scheduler given.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <QString>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <vector>

#include "model/FileFeatures.h"
#include "model/IndexedFolder.h"
#include "model/Suggestion.h"
#include "places/DeferredFileIndex.h"
#include "places/FolderSpotlight.h"
#include "places/PlatformLayout.h"
#include "places/UserFolders.h"
#include "platform/FolderNameQuery.h"
#include "platform/Mounts.h"
#include "platform/Scheduler.h"
#include "ranking/RecentFilings.h"
#include "services/CaptureQueue.h"
#include "services/Desktop.h"
#include "services/FolderIndex.h"
#include "services/Freshness.h"
#include "services/Preferences.h"
#include "services/SharedPool.h"
#include "services/Watching.h"
#include "services/WorkQueue.h"
#include "support/Clock.h"

namespace qv {

class RankingEngine;

class Suggestions final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its suggestions at start-up.")

public:
    // A row of the published result list: the ranked folder with where it lives.
    struct ResultRow {
        Suggestion suggestion;
        std::string location;
        bool operator==(const ResultRow& other) const {
            return suggestion.folder == other.suggestion.folder &&
                   suggestion.score == other.suggestion.score &&
                   suggestion.reasons == other.suggestion.reasons && location == other.location;
        }
    };

    // The facilities the suggestions use; those held by reference must outlive them.
    struct Environment {
        std::shared_ptr<const RankingEngine> engine;
        std::shared_ptr<const Clock> clock;
        UserFolders folders;
        PlatformLayout layout;
        // Runs on the main thread; delays.
        Scheduler& scheduler;
        const MountTable& mounts;
        FilePicker& picker;
        // Connects to the desktop's file index; called once, on the shared pool (it blocks on
        // the session bus). Null, or a null result: there is none.
        std::function<std::unique_ptr<FolderNameQuery>()> connectFileIndex;
    };

    // How much of a document's text its features read.
    static constexpr std::size_t maxTextChars = 2000;
    // How many folders a ranking suggests.
    static constexpr std::size_t suggestionLimit = 4;
    // How many waiting files are ranked together, the current one among them.
    static constexpr std::size_t mergedQueuePrefix = 4;
    static constexpr std::chrono::milliseconds sourceDomainRetryDelay{700};
    static constexpr int sourceDomainRetries = 4;
    static constexpr std::chrono::milliseconds everywhereScanDelay{150};

    // Builds the suggestions over the folder index, the watching and the capture queue, which it
    // reads; starts nothing. `preferences`, `index`, `watching`, `queue` and `work` must outlive
    // it. A waiting file is ranked again whenever the index was read or the places refreshed, and
    // the result list follows everything it is made of.
    Suggestions(Environment environment, Preferences& preferences, FolderIndex& index,
                Watching& watching, CaptureQueue& queue, WorkQueue& work,
                QObject* parent = nullptr);
    ~Suggestions() override;

    // True when no step of the suggestions runs on the shared pool or waits to be delivered.
    bool isSettled() const { return poolTasks_.idle(); }

    // Connects to the desktop's file index on the shared pool (see `Environment`); the folder
    // search uses it once it is there.
    void connectFileIndex();

    // --- The current file ---

    // The current file started afresh (none: no file waits): what was read about the earlier
    // one is dropped and never published, the ranking is emptied, the file's source domain is
    // read (again a few times a moment later while the download is not finished) and, with a
    // file, it is ranked.
    void startFile(const std::optional<std::string>& file);
    // The current file was reported again with other content: its features are read and ranked
    // anew, and its source domain is read when none was known.
    void rereadFile();
    // Ranks the current file again (nothing when none waits, or while it is still being
    // written): reads it on the work queue and ranks the indexed folders for it (for the
    // features of the first waiting files together when several wait, less those being written),
    // leaving out folders never to be suggested and the watched folders; the
    // ranking and the file's own features are published while it is still current. An image's
    // title line is read after that and told through `titleFound` once per file.
    void rankAgain();

    // The current file's ranking, best first.
    const std::vector<Suggestion>& ranking() const { return ranking_; }
    // The current file's own features, once read; none before and after it changed.
    const std::optional<FileFeatures>& lastFeatures() const { return lastFeatures_; }
    std::optional<std::string> currentSourceDomain() const { return currentSourceDomain_; }
    QString currentSourceDomainText() const;
    // True exactly when a source rule exists for the current file's domain.
    bool rememberSourceRule() const { return rememberSourceRule_; }
    // Reads `rememberSourceRule` again after the stored source rules changed.
    void refreshRememberSourceRule();

    // --- Folders never suggested, the source rule, the recent folders ---

    // Adds the folder to the folders never suggested (nothing when listed) and ranks again.
    void neverSuggest(const QString& path);
    // Takes the folder off that list (storing it also when it was not listed) and ranks again.
    void suggestAgain(const QString& path);
    // Asks for folders never to suggest, adds the new ones and ranks again; nothing on cancel.
    void chooseFolderToNeverSuggest();
    // After the current file `file` was filed alone into the folder `folderID` at `at`: the
    // filing is remembered with the file's vector, so that the next documents like it are sure
    // there for a while (RecentFilings). Nothing when the file's ranking was not read.
    void rememberFiling(const std::string& file, const std::string& folderID, TimePoint at);
    // After a filing into `folder`: a rule for the current file's source domain follows the
    // folder when one existed for it, and is removed otherwise; nothing without a domain.
    void applySourceRule(const IndexedFolder& folder);
    // Tells the result list that the recent folders, source rules or never-suggested folders in
    // the settings changed; announced through `filingChoicesChanged`.
    void noteFilingChoicesChanged();
    // Where the folder lives, in words, by its place among all places.
    std::string location(const IndexedFolder& folder) const;

    // --- Result list and folder search ---

    // The rows the Inbox offers, computed now: the folder of the source rule, then the recent
    // folders arranged with the ranking.
    std::vector<Suggestion> displayResults() const;
    // The same rows with each folder's location, as last published: they follow the state a turn
    // of the event loop later, and `resultsChanged` tells when they differ.
    const std::vector<ResultRow>& results() const { return results_; }
    // Searches folders by name beyond the index: the desktop's file index at once, and a little
    // later a bounded scan of the cloud places and of the drives no file index covers. What is
    // found gathers in `everywhereMatches`; an empty text clears them.
    void searchEverywhere(const QString& query);
    // What the search beyond the index found; `everywhereMatchesChanged` follows every change.
    const std::vector<IndexedFolder>& everywhereMatches() const { return everywhereMatches_; }
    // A folder named by its path: the index's row, a found row, or a provisional row.
    IndexedFolder folderForPath(const std::string& path) const;

signals:
    void suggestionsChanged();
    void currentSourceDomainChanged();
    // The recent folders, source rules or never-suggested folders in the settings changed.
    void filingChoicesChanged();
    // The current image's title line was read: the name it offers for the file.
    void titleFound(const QString& title);
    // The published result list (`results`) changed.
    void resultsChanged();
    // The folders found beyond the index were replaced (also by the same ones).
    void everywhereMatchesChanged();

private:
    using FileTicket = Freshness<std::string>::Ticket;

    // Makes `path` the current subject: results of work asked for before are not published, and
    // reads not started yet are skipped (`currentRevision_`).
    void renewFile(std::string path);
    void setRanking(std::vector<Suggestion> ranking);
    void setCurrentSourceDomain(std::optional<std::string> domain);
    void retrySourceDomain(const std::string& path, int attempt);
    // The folders a ranking may suggest, shared with the work queue (the index's own folders, not
    // copies); remade only when the index, the enabled places, the never-suggested or the watched
    // folders changed. Which folders pass is decided again only when folders came or went or
    // the rest changed: a folder changed in place (a filing's counters) keeps its position.
    std::shared_ptr<const SharedFolders> candidates();
    void readImageTitle(const FileTicket& ticket);
    // Stores the never-suggested folders, tells the views and ranks again when a file waits.
    void setNeverSuggestPaths(const std::vector<std::string>& paths);

    // The recently used folders the result list offers, most recent first.
    std::vector<IndexedFolder> offeredRecentFolders() const;
    void scheduleDisplayResultsRefresh();
    void refreshDisplayResults();
    // The rows depend on the time through the recent folders' arrangement: the moment its rule
    // changes its answer gets a refresh of its own.
    void scheduleResultsExpiry();
    void mergeEverywhere(std::vector<IndexedFolder> found, const std::string& query);
    void setEverywhereMatches(std::vector<IndexedFolder> found);

    Environment environment_;
    Preferences& preferences_;
    FolderIndex& index_;
    Watching& watching_;
    CaptureQueue& queue_;
    WorkQueue& work_;
    PoolTasks poolTasks_;

    Freshness<std::string> currentFile_;
    // The revision of `currentFile_`'s ticket, for work on other threads to see that its file is
    // no longer current before it starts reading it.
    std::shared_ptr<std::atomic<std::uint64_t>> currentRevision_ =
        std::make_shared<std::atomic<std::uint64_t>>(0);
    std::vector<Suggestion> ranking_;
    std::optional<FileFeatures> lastFeatures_;
    std::optional<std::vector<float>> lastVector_;  // of `lastFeatures_`
    std::vector<RecentFiling> recentFilings_;       // newest first
    std::optional<std::string> currentSourceDomain_;
    bool rememberSourceRule_ = false;
    std::optional<std::string> titleOfferedFor_;  // the current file, once its title was read

    // What decides which folders are candidates besides the index.
    struct CandidateFilter {
        std::unordered_set<std::string> enabled;
        std::vector<std::string> neverSuggested;
        std::set<std::string> watched;
        bool operator==(const CandidateFilter&) const = default;
    };
    // The shared candidates were made from the index at `candidatesRevision_` (none before the
    // first), through `candidateFilter_`, which passed the folders at `candidatePositions_` of
    // the snapshots of `candidateIDs_`.
    std::optional<std::uint64_t> candidatesRevision_;
    std::optional<CandidateFilter> candidateFilter_;
    std::weak_ptr<const void> candidateIDs_;
    std::vector<std::size_t> candidatePositions_;
    std::shared_ptr<const SharedFolders> candidates_;

    std::vector<ResultRow> results_;
    bool displayResultsRefreshQueued_ = false;
    std::optional<Scheduler::TaskID> resultsExpiryItem_;
    std::vector<IndexedFolder> everywhereMatches_;
    std::string everywhereQuery_;
    std::optional<Scheduler::TaskID> cloudScanItem_;

    DeferredFileIndex fileIndex_;
    FolderSpotlight spotlight_;
};

}  // namespace qv

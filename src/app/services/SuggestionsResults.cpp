// The result list the Inbox offers (the source rule's folder, then the recent folders arranged
// with the ranking) and the folder search beyond the index.

#include <QTimer>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "places/FolderSearch.h"
#include "places/LiveScan.h"
#include "ranking/ReasonTexts.h"
#include "ranking/RecentFolders.h"
#include "services/Suggestions.h"
#include "support/Text.h"

namespace qv {
namespace {

// Blanks at both ends go before the query is stored and compared, so "tax" and " tax " are the
// same search and a query of blanks alone counts as empty.
std::string trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

}  // namespace

// The source rule's folder goes in first and its id joins the shown ids, so the recent folders
// that follow can't list it again. With B as the source folder and recents arranged as A, B, C,
// the rows are B, A, C. Without a source domain, or a rule for it, only the recent folders remain.
std::vector<Suggestion> Suggestions::displayResults() const {
    std::vector<Suggestion> rows;
    std::unordered_set<std::string> shown;
    if (currentSourceDomain_) {
        const auto rules = preferences_.get(Settings::sourceRules);
        const auto rule = rules.find(*currentSourceDomain_);
        if (rule != rules.end()) {
            // A rule may name a folder the index doesn't hold; it then gives no row.
            if (const IndexedFolder* folder = index_.folder(rule->second)) {
                rows.push_back({*folder, 1.0, {ReasonTexts::from(*currentSourceDomain_)}});
                shown.insert(folder->id);
            }
        }
    }
    for (Suggestion& row :
         RecentFolders::arrange(offeredRecentFolders(), ranking_, environment_.clock->now())) {
        if (shown.insert(row.folder.id).second) rows.push_back(std::move(row));
    }
    return rows;
}

// Keeps the stored order and drops ids the index doesn't know, paths marked as never suggested and
// watched paths. The order matters: scheduleResultsExpiry takes the front entry as the last-used
// folder.
std::vector<IndexedFolder> Suggestions::offeredRecentFolders() const {
    const std::set<std::string> watched = watching_.watchedPaths();
    std::vector<IndexedFolder> recent;
    for (const std::string& id : preferences_.get(Settings::recentFolderIDs)) {
        const IndexedFolder* folder = index_.folder(id);
        if (!folder) continue;
        const IndexedFolder& known = *folder;
        if (!preferences_.isNeverSuggested(known.path) && !watched.contains(known.path))
            recent.push_back(known);
    }
    return recent;
}

void Suggestions::scheduleDisplayResultsRefresh() {
    // Several changes of one step (a new current file) make one refresh.
    if (displayResultsRefreshQueued_) return;
    displayResultsRefreshQueued_ = true;
    // The zero delay runs the refresh once control is back in the event loop. With this object as
    // the timer's context, the callback is dropped if the object is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the refresh, so a change raised while it runs can queue another one.
        displayResultsRefreshQueued_ = false;
        refreshDisplayResults();
    });
}

void Suggestions::refreshDisplayResults() {
    std::vector<ResultRow> rows;
    for (Suggestion& suggestion : displayResults()) {
        // The location is read before the suggestion is moved into its row.
        std::string where = location(suggestion.folder);
        rows.push_back({std::move(suggestion), std::move(where)});
    }
    // Listeners hear of a refresh only when the rows differ; the expiry is worked out again in
    // either case.
    if (rows != results_) {
        results_ = std::move(rows);
        emit resultsChanged();
    }
    scheduleResultsExpiry();
}

void Suggestions::scheduleResultsExpiry() {
    // The previous wait is cancelled first, so at most one expiry is pending.
    if (resultsExpiryItem_) environment_.scheduler.cancel(*resultsExpiryItem_);
    resultsExpiryItem_.reset();
    // The one rule that reads the time: the last-used folder gives way to a better match once
    // half an hour has passed since its last filing.
    const std::vector<IndexedFolder> recent = offeredRecentFolders();
    if (recent.empty() || !recent.front().lastFiledAt) return;
    const TimePoint now = environment_.clock->now();
    const TimePoint expiry = *recent.front().lastFiledAt +
                             std::chrono::duration_cast<TimePoint::duration>(
                                 std::chrono::duration<double>(RecentFolders::batchWindow));
    // Once the limit has passed, time alone no longer changes the answer, so nothing is scheduled.
    if (expiry < now) return;
    // A moment past the limit, when the rule's answer has changed.
    const auto delay =
        std::chrono::ceil<std::chrono::milliseconds>(expiry - now) + std::chrono::milliseconds(1);
    // The wait is rounded up to whole milliseconds and one is added: 12.3 ms left becomes 14 ms.
    // Waking early would find the old answer still in force.
    resultsExpiryItem_ =
        environment_.scheduler.schedule(delay, [guard = QPointer<Suggestions>(this)] {
            if (!guard) return;
            guard->resultsExpiryItem_.reset();
            guard->refreshDisplayResults();
        });
}

// Two sources answer one query: the spotlight search at once, and a delayed scan of cloud places
// and unindexed volumes. Both end in mergeEverywhere, in whichever order they finish. The matches
// already listed stay until the first answer arrives; only an empty query clears them here.
void Suggestions::searchEverywhere(const QString& query) {
    const std::string text = trimmed(query);
    everywhereQuery_ = text;
    if (text.empty()) {
        setEverywhereMatches({});
        spotlight_.stop();
        return;
    }
    spotlight_.search(
        text, [guard = QPointer<Suggestions>(this), text](std::vector<IndexedFolder> found) {
            // An answer may arrive after the user has typed on; comparing it with the current
            // query drops the stale one.
            if (guard && guard->everywhereQuery_ == text)
                guard->mergeEverywhere(std::move(found), text);
        });
    // Each new query restarts the delay, so a burst of typing scans only for the last text.
    if (cloudScanItem_) environment_.scheduler.cancel(*cloudScanItem_);
    cloudScanItem_.reset();
    // Counted in graphemes, so a letter with a combining accent is still one character and starts
    // no scan.
    if (Text::graphemeCount(text) < 2) return;

    std::vector<CloudRoot> cloudPlaces = index_.enabledRoots();
    std::erase_if(cloudPlaces,
                  [](const CloudRoot& place) { return place.kind == CloudProviderKind::local; });
    cloudScanItem_ = environment_.scheduler.schedule(
        everywhereScanDelay,
        [guard = QPointer<Suggestions>(this), text, cloudPlaces = std::move(cloudPlaces),
         known = index_.snapshot()]() mutable {
            if (!guard) return;
            guard->cloudScanItem_.reset();
            // The drives no file index covers are asked for here, on the work queue: the
            // question blocks on the session bus.
            guard->work_.run(
                [text, cloudPlaces = std::move(cloudPlaces), known = std::move(known),
                 spotlight = &guard->spotlight_, clock = guard->environment_.clock,
                 home = guard->environment_.folders.home, layout = guard->environment_.layout] {
                    std::unordered_set<std::string> knownIDs;
                    for (const IndexedFolder& folder : *known) knownIDs.insert(folder.id);
                    std::vector<IndexedFolder> found =
                        LiveScan::scan(text, cloudPlaces, knownIDs, *clock);
                    for (IndexedFolder& folder :
                         FolderSpotlight::scan(spotlight->unindexedVolumes(), text, home, layout)) {
                        // Folders in the index snapshot are left out, so the scan adds only what
                        // the index lacks.
                        if (!known->find(folder.id)) found.push_back(std::move(folder));
                    }
                    return found;
                },
                [suggestions = guard.data(), text](std::vector<IndexedFolder> found) {
                    if (suggestions->everywhereQuery_ == text)
                        suggestions->mergeEverywhere(std::move(found), text);
                });
        });
}

// Earlier matches that still fit the query keep their place, and new ones follow. With A and B
// kept and B and C found, the list becomes A, B, C. This lets the second source add to the first
// one's answer instead of replacing it.
void Suggestions::mergeEverywhere(std::vector<IndexedFolder> found, const std::string& query) {
    const std::vector<std::string> words = FolderSearch::words(query);
    std::vector<IndexedFolder> merged;
    std::unordered_set<std::string> seen;
    for (const IndexedFolder& folder : everywhereMatches()) {
        if (FolderSearch::nameMatches(folder.name, words) && seen.insert(folder.id).second)
            merged.push_back(folder);
    }
    for (IndexedFolder& folder : found) {
        if (seen.insert(folder.id).second) merged.push_back(std::move(folder));
    }
    setEverywhereMatches(std::move(merged));
}

void Suggestions::setEverywhereMatches(std::vector<IndexedFolder> found) {
    everywhereMatches_ = std::move(found);
    emit everywhereMatchesChanged();
}

// Folder ids are compared with the path. The index is asked first, then the current search
// matches, and a path known to neither gets a folder built from the path itself.
IndexedFolder Suggestions::folderForPath(const std::string& path) const {
    if (const IndexedFolder* indexed = index_.folder(path)) return *indexed;
    const std::vector<IndexedFolder>& found = everywhereMatches();
    const auto match = std::find_if(found.begin(), found.end(),
                                    [&](const IndexedFolder& folder) { return folder.id == path; });
    if (match != found.end()) return *match;
    return FolderSearch::folder(path, environment_.folders.home, environment_.layout);
}

}  // namespace qv

// The result list the Inbox offers (the source rule's folder, the recent folders arranged with
// the suggestions, or the matches of a search text), the live scan of the places for that text,
// and the folder search beyond the index.

#include <QTimer>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "controller/AppController.h"
#include "controller/LiveScan.h"
#include "controller/PathText.h"
#include "places/FolderSearch.h"
#include "ranking/ReasonTexts.h"
#include "ranking/RecentFolders.h"
#include "text/Tokenizer.h"
#include "support/Text.h"

namespace qv {
namespace {

// Used both when a search starts and when its results arrive, so spaces typed around the text
// meanwhile don't make the results look outdated.
std::string trimmed(const QString& text) {
    return text.trimmed().toStdString();
}

}  // namespace

// With no drive selected every folder passes.
bool AppController::inDriveFilter(const IndexedFolder& folder) const {
    return !selectedRootID_ || folder.rootID == *selectedRootID_;
}

// With a search text, index matches come first and folders found on disk follow. Without one, the
// source rule's folder leads and the arranged recent folders and suggestions follow. Each folder
// appears once, under the first heading that offers it.
std::vector<Suggestion> AppController::displayResults() const {
    if (!searchQuery_.isEmpty()) {
        std::vector<Suggestion> rows = searchResults();
        std::unordered_set<std::string> listed;
        for (const Suggestion& row : rows) listed.insert(row.folder.id);
        std::size_t onDisk = 0;
        for (const IndexedFolder& folder : liveMatches_) {
            if (onDisk == mostOnDiskRows) break;
            if (!inDriveFilter(folder) || listed.contains(folder.id)) continue;
            // The score does not place the row: disk finds are appended after the index matches
            // and not sorted in, so even an index match scoring 0.3 stands above them.
            rows.push_back({folder, 0.55, {std::string(ReasonTexts::onDisk)}});
            ++onDisk;
        }
        return rows;
    }

    // The map points into folders_, so it serves only within this call and must not outlive a
    // change of that list.
    std::unordered_map<std::string, const IndexedFolder*> byID;
    for (const IndexedFolder& folder : folders_) byID.try_emplace(folder.id, &folder);
    std::vector<Suggestion> rows;
    std::unordered_set<std::string> shown;
    if (currentSourceDomain_) {
        const auto rules = settings().get(Settings::sourceRules);
        const auto rule = rules.find(*currentSourceDomain_);
        // A rule whose folder has left the index, or lies outside the selected drive, adds no row
        // and the list goes on as if there were no rule.
        if (rule != rules.end()) {
            const auto folder = byID.find(rule->second);
            if (folder != byID.end() && inDriveFilter(*folder->second)) {
                rows.push_back({*folder->second, 1.0, {ReasonTexts::from(*currentSourceDomain_)}});
                shown.insert(folder->second->id);
            }
        }
    }
    std::vector<Suggestion> matches;
    std::copy_if(suggestions_.begin(), suggestions_.end(), std::back_inserter(matches),
                 [this](const Suggestion& s) { return inDriveFilter(s.folder); });
    for (Suggestion& row :
         RecentFolders::arrange(offeredRecentFolders(), matches, services_.clock->now())) {
        // A folder the source rule already put on top is not listed a second time.
        if (shown.insert(row.folder.id).second) rows.push_back(std::move(row));
    }
    return rows;
}

// Keeps the order of the stored ids, which scheduleResultsExpiry relies on when it takes the front
// as the last-used folder. Ids no longer in the index are passed over, as are never-suggested and
// watched folders.
std::vector<IndexedFolder> AppController::offeredRecentFolders() const {
    std::unordered_map<std::string, const IndexedFolder*> byID;
    for (const IndexedFolder& folder : folders_) byID.try_emplace(folder.id, &folder);
    const std::set<std::string> watched = watchedPaths();
    std::vector<IndexedFolder> recent;
    for (const std::string& id : settings().get(Settings::recentFolderIDs)) {
        const auto folder = byID.find(id);
        if (folder == byID.end()) continue;
        const IndexedFolder& known = *folder->second;
        if (inDriveFilter(known) && !settings().isNeverSuggested(known.path) &&
            !watched.contains(known.path))
            recent.push_back(known);
    }
    return recent;
}

// Scores the indexed folders of enabled places against the search text. Both the shared words and
// the whole text are looked for in the display path, so a match on a parent folder's name counts
// too.
std::vector<Suggestion> AppController::searchResults() const {
    if (searchQuery_.isEmpty()) return suggestions_;
    const std::string query = searchQuery_.toStdString();
    const std::vector<std::string> words = Tokenizer::tokens(query);
    const std::string lower = Text::lowercased(query);
    const std::unordered_set<std::string> enabled = enabledRootIDs();
    std::vector<Suggestion> rows;
    for (const IndexedFolder& folder : folders_) {
        if (!enabled.contains(folder.rootID) || !inDriveFilter(folder)) continue;
        const std::vector<std::string> pathTokens = Tokenizer::tokens(folder.displayPath);
        const std::unordered_set<std::string> inPath(pathTokens.begin(), pathTokens.end());
        const auto shared = std::count_if(words.begin(), words.end(),
                                          [&](const std::string& w) { return inPath.contains(w); });
        const bool contains = Text::lowercased(folder.displayPath).find(lower) != std::string::npos;
        if (shared == 0 && !contains) continue;
        rows.push_back({folder,
                        std::min(1.0, 0.3 * static_cast<double>(shared) + (contains ? 0.6 : 0.0)),
                        {std::string(ReasonTexts::searchMatch)}});
    }
    // Stable, so folders with equal scores keep their index order and don't jump about between
    // refreshes. The cut to the row limit has to come after it, or good matches late in the index
    // would be lost.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const Suggestion& a, const Suggestion& b) { return a.score > b.score; });
    if (rows.size() > mostSearchRows) rows.resize(mostSearchRows);
    return rows;
}

void AppController::scheduleDisplayResultsRefresh() {
    // Several changes of one step (a new current file) make one refresh.
    if (displayResultsRefreshQueued_) return;
    displayResultsRefreshQueued_ = true;
    // A zero timer runs once control returns to the event loop, after the current step has made
    // all its changes. The flag is cleared before the refresh, so a change made during it can
    // queue another.
    QTimer::singleShot(0, this, [this] {
        displayResultsRefreshQueued_ = false;
        refreshDisplayResults();
    });
}

void AppController::refreshDisplayResults() {
    std::vector<ResultRow> rows;
    for (Suggestion& suggestion : displayResults()) {
        // The location is worked out first because the next line moves the suggestion away.
        std::string where = location(suggestion.folder);
        rows.push_back({std::move(suggestion), std::move(where)});
    }
    // Resetting the model makes its views start afresh, so it is left alone when the rows are the
    // same. The expiry is set again regardless, as the time of the last filing may have changed.
    if (rows != displayResultsModel_.rows()) displayResultsModel_.reset(std::move(rows));
    scheduleResultsExpiry();
}

// Keeps at most one refresh pending: the old one is cancelled before anything else, also when no
// new one is needed. A search text needs none, because its results don't depend on the time.
void AppController::scheduleResultsExpiry() {
    if (resultsExpiryItem_) environment_.scheduler.cancel(*resultsExpiryItem_);
    resultsExpiryItem_.reset();
    if (!searchQuery_.isEmpty()) return;
    // The one rule that reads the time: the last-used folder gives way to a better match once
    // half an hour has passed since its last filing.
    const std::vector<IndexedFolder> recent = offeredRecentFolders();
    if (recent.empty() || !recent.front().lastFiledAt) return;
    const TimePoint now = services_.clock->now();
    // For a last filing at 10:00 and a window of half an hour, the expiry is 10:30; asked at
    // 10:10, the refresh comes in 20 minutes and a millisecond.
    const TimePoint expiry = *recent.front().lastFiledAt +
                             std::chrono::duration_cast<TimePoint::duration>(
                                 std::chrono::duration<double>(RecentFolders::batchWindow));
    // The limit has already passed, so the list just built reflects it and nothing is left to wait
    // for.
    if (expiry < now) return;
    // A moment past the limit, when the rule's answer has changed.
    const auto delay =
        std::chrono::ceil<std::chrono::milliseconds>(expiry - now) + std::chrono::milliseconds(1);
    resultsExpiryItem_ = environment_.scheduler.schedule(
        delay, [guard = QPointer<AppController>(this)] {
            if (!guard) return;
            // Forgotten before the refresh, which calls scheduleResultsExpiry again and would
            // otherwise cancel an item that has already run.
            guard->resultsExpiryItem_.reset();
            guard->refreshDisplayResults();
        });
}

void AppController::setLiveMatches(std::vector<IndexedFolder> matches) {
    if (matches.empty() && liveMatches_.empty()) return;
    liveMatches_ = std::move(matches);
    emit liveMatchesChanged();
}

// Each call cancels the scan still waiting for its delay, so a quickly typed text leads to one
// scan, not one for each letter. A scan already on the work queue runs on, and its result is
// checked on arrival.
void AppController::refreshLiveMatches() {
    if (liveScanItem_) environment_.scheduler.cancel(*liveScanItem_);
    liveScanItem_.reset();
    const std::string text = trimmed(searchQuery_);
    // Counts characters as the user sees them, not bytes, so a single accented letter is still too
    // short. Old matches are cleared at once.
    if (Text::graphemeCount(text) < 2) {
        setLiveMatches({});
        return;
    }
    std::vector<CloudRoot> places = enabledRoots();
    // A selected drive replaces the enabled places as the one to scan. If its id is no longer
    // among the roots, the enabled places stay.
    if (selectedRootID_) {
        const auto selected =
            std::find_if(roots().begin(), roots().end(),
                         [&](const CloudRoot& place) { return place.id == *selectedRootID_; });
        if (selected != roots().end()) places = {*selected};
    }
    // The ids are copied so that the scan can work on the queue without touching folders_, which
    // may change meanwhile.
    std::unordered_set<std::string> known;
    for (const IndexedFolder& folder : folders_) known.insert(folder.id);
    liveScanItem_ = environment_.scheduler.schedule(
        liveScanDelay, [guard = QPointer<AppController>(this), text, places = std::move(places),
                        known = std::move(known)]() mutable {
            if (!guard) return;
            guard->liveScanItem_.reset();
            guard->work_->run(
                [text, places = std::move(places), known = std::move(known),
                 clock = guard->services_.clock] {
                    return LiveScan::scan(text, places, known, *clock);
                },
                [controller = guard.data(), text](std::vector<IndexedFolder> found) {
                    // The text may have changed while the scan ran; matches for an older one are
                    // dropped.
                    if (trimmed(controller->searchQuery_) == text)
                        controller->setLiveMatches(std::move(found));
                });
        });
}

// Two sources answer one search at their own pace: the file index through spotlight_, and a
// delayed scan of cloud places and unindexed volumes. Both hand their finds to mergeEverywhere, in
// either order. everywhereQuery_ is set first, since each compares its own text with it and drops
// results that come too late.
void AppController::searchEverywhere(const QString& query) {
    const std::string text = trimmed(query);
    everywhereQuery_ = text;
    if (text.empty()) {
        everywhereModel_.reset({});
        spotlight_.stop();
        return;
    }
    spotlight_.search(
        text, [guard = QPointer<AppController>(this), text](std::vector<IndexedFolder> found) {
            if (guard && guard->everywhereQuery_ == text)
                guard->mergeEverywhere(std::move(found), text);
        });
    if (cloudScanItem_) environment_.scheduler.cancel(*cloudScanItem_);
    cloudScanItem_.reset();
    // One character is enough for the index search started above but not for the scan, which has
    // to walk folders.
    if (Text::graphemeCount(text) < 2) return;

    std::vector<CloudRoot> cloudPlaces = enabledRoots();
    std::erase_if(cloudPlaces,
                  [](const CloudRoot& place) { return place.kind == CloudProviderKind::local; });
    std::unordered_set<std::string> known;
    for (const IndexedFolder& folder : folders_) known.insert(folder.id);
    cloudScanItem_ = environment_.scheduler.schedule(
        everywhereScanDelay,
        [guard = QPointer<AppController>(this), text, cloudPlaces = std::move(cloudPlaces),
         known = std::move(known)]() mutable {
            if (!guard) return;
            guard->cloudScanItem_.reset();
            // The drives no file index covers are asked for here, on the work queue: the
            // question blocks on the session bus.
            guard->work_->run(
                [text, cloudPlaces = std::move(cloudPlaces), known = std::move(known),
                 spotlight = &guard->spotlight_, clock = guard->services_.clock,
                 home = guard->environment_.folders.home, layout = guard->environment_.layout] {
                    std::vector<IndexedFolder> found =
                        LiveScan::scan(text, cloudPlaces, known, *clock);
                    for (IndexedFolder& folder :
                         FolderSpotlight::scan(spotlight->unindexedVolumes(), text, home, layout)) {
                        // The volume scan isn't given the known ids, so folders already in the
                        // index are taken out here.
                        if (!known.contains(folder.id)) found.push_back(std::move(folder));
                    }
                    return found;
                },
                [controller = guard.data(), text](std::vector<IndexedFolder> found) {
                    if (controller->everywhereQuery_ == text)
                        controller->mergeEverywhere(std::move(found), text);
                });
        });
}

// Adds finds to those already shown, so the second source does not wipe out the first. Earlier
// finds stay only if their name matches the current words: with A and B shown, a text that fits
// only A and new finds A and C give A, C.
void AppController::mergeEverywhere(std::vector<IndexedFolder> found, const std::string& query) {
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
    everywhereModel_.reset(std::move(merged));
}

// A folder's id is its path here. The index is asked first, so its entry wins over one found on
// disk for the same path; a path in none of the lists gets a folder built from the path itself.
IndexedFolder AppController::folderForPath(const std::string& path) const {
    for (const std::vector<IndexedFolder>* list :
         {&folders_, &everywhereMatches(), &liveMatches_}) {
        const auto found =
            std::find_if(list->begin(), list->end(),
                         [&](const IndexedFolder& folder) { return folder.id == path; });
        if (found != list->end()) return *found;
    }
    return FolderSearch::folder(path, environment_.folders.home, environment_.layout);
}

}  // namespace qv

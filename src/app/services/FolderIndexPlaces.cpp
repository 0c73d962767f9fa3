// The places the index covers: where they come from, which are enabled or unplugged, the place
// watcher with its debounce, drives coming and going, and the starting places.

#include <algorithm>
#include <unordered_set>

#include "places/CloudDiscovery.h"
#include "places/Places.h"
#include "platform/FileChecks.h"
#include "platform/Mounts.h"
#include "services/FolderIndex.h"
#include "support/Path.h"

namespace qv {
namespace {

// Keeps the order of the places, so comparing two of these lists notices a reordering as well as a
// place that came or went.
std::vector<std::string> ids(const std::vector<CloudRoot>& places) {
    std::vector<std::string> out;
    out.reserve(places.size());
    for (const CloudRoot& place : places) out.push_back(place.id);
    return out;
}

}  // namespace

// The slashes come off before the name is taken, so a path stored as "/data/work/" gives a place
// named "work" at "/data/work", the same as one stored without the slash.
CloudRoot FolderIndex::placeAt(const std::string& path, CloudProviderKind kind) {
    const std::string trimmed(Path::withoutTrailingSlashes(path));
    return CloudRoot::make(kind, Path::lastComponent(trimmed), trimmed);
}

std::vector<CloudRoot> FolderIndex::customCloudRootObjects() const {
    std::vector<CloudRoot> places;
    for (const Settings::CustomCloudRoot& custom : settings().get(Settings::customCloudRoots)) {
        // A stored folder that is not a directory right now is only passed over, not removed from
        // the settings, so it is found again by a later refresh once it is back.
        if (!FileChecks::isDirectory(custom.path)) continue;
        // A stored kind that matches no known provider still yields a place, under the kind
        // `other`.
        places.push_back(placeAt(
            custom.path,
            fromRawValue<CloudProviderKind>(custom.kind).value_or(CloudProviderKind::other)));
    }
    return places;
}

std::vector<CloudRoot> FolderIndex::localRoots() const {
    std::vector<CloudRoot> places;
    for (const std::string& path : settings().get(Settings::localFolderPaths)) {
        if (FileChecks::isDirectory(path)) places.push_back(placeAt(path, CloudProviderKind::local));
    }
    return places;
}

// Judged by the mounts and the layout, not by the directory check of `localRoots`, so the two
// lists come from separate tests and neither is derived from the other.
std::vector<CloudRoot> FolderIndex::unpluggedRoots() const {
    std::vector<CloudRoot> places;
    for (const std::string& path : settings().get(Settings::localFolderPaths)) {
        if (!Places::isAvailable(path, environment_.mounts, environment_.layout))
            places.push_back(placeAt(path, CloudProviderKind::local));
    }
    return places;
}

// The order of the sources decides which duplicate stays: discovered places, then custom ones,
// then local folders. If a discovered place and a local folder share an id, the discovered one is
// kept, with its kind and name.
std::vector<CloudRoot> FolderIndex::allRoots() const {
    std::vector<CloudRoot> found = CloudDiscovery::discoverRoots();
    for (std::vector<CloudRoot> more : {customCloudRootObjects(), localRoots()})
        found.insert(found.end(), more.begin(), more.end());
    std::vector<CloudRoot> places;
    std::unordered_set<std::string> seen;
    for (CloudRoot& place : found) {
        // The id is copied into `seen` before the place is moved from; the two steps can't be
        // swapped.
        if (seen.insert(place.id).second) places.push_back(std::move(place));
    }
    return places;
}

// The ids are compared before `roots_` is overwritten, and `roots_` is set before the signal, so
// listeners already see the new places. The watcher restarts only when the sequence of ids
// differs: going from A, B to B, A restarts it, while new details under the same ids leave it
// running.
void FolderIndex::setRoots(std::vector<CloudRoot> roots) {
    const bool sequenceChanged = ids(roots) != ids(this->roots());
    roots_ = std::move(roots);
    emit placesChanged();
    if (sequenceChanged) restartPlacesWatcher();
    refreshFolderLists();
    refreshCutByCap();
}

std::vector<CloudRoot> FolderIndex::enabledRoots() const {
    std::vector<CloudRoot> enabled;
    const std::set<std::string> hidden = settings().get(Settings::hiddenRootIDs);
    for (const CloudRoot& place : roots()) {
        if (!hidden.contains(place.id)) enabled.push_back(place);
    }
    return enabled;
}

std::unordered_set<std::string> FolderIndex::enabledRootIDs() const {
    const std::vector<std::string> enabled = ids(enabledRoots());
    return {enabled.begin(), enabled.end()};
}

// Takes the ids before `setRoots` replaces them, since what appeared is the difference. With A and
// B known and A, B and C found, only C is reindexed. Nothing is reindexed here before the index
// has started, or when no place was known before.
void FolderIndex::refreshRoots() {
    const std::vector<std::string> before = ids(roots());
    setRoots(allRoots());
    unplugged_ = unpluggedRoots();

    std::unordered_set<std::string> appeared;
    const std::unordered_set<std::string> known(before.begin(), before.end());
    for (const CloudRoot& place : roots()) {
        if (!known.contains(place.id)) appeared.insert(place.id);
    }
    if (started_ && !known.empty() && !appeared.empty()) reindexPlaces(appeared);
    emit placesRefreshed();
}

void FolderIndex::watchDrives() {
    // The baseline is read before the drive watcher starts, so its first report has a table to be
    // compared with.
    mounts_ = environment_.mounts.entries();
    environment_.drives.start([guard = QPointer<FolderIndex>(this)] {
        if (!guard) return;
        // Every mount of the system changes the table (snaps, containers, the desktop's own
        // mounts); only drives and mounts where places are found change the places.
        std::vector<MountEntry> now = guard->environment_.mounts.entries();
        const std::vector<std::string> changed = changedMountPoints(guard->mounts_, now);
        // Stored even when the change concerns no place; otherwise the next comparison would
        // report the same mount points again.
        guard->mounts_ = std::move(now);
        if (Places::concernsPlaces(changed, guard->placeFolders(), guard->environment_.layout))
            guard->refreshRoots();
    });
}

// Includes the stored paths, not just the current places: a folder on an unplugged drive is absent
// from `roots()`, and only its stored path lets the drive's return be recognised as concerning a
// place.
std::vector<std::string> FolderIndex::placeFolders() const {
    std::vector<std::string> folders = settings().get(Settings::localFolderPaths);
    for (const Settings::CustomCloudRoot& custom : settings().get(Settings::customCloudRoots))
        folders.push_back(custom.path);
    for (const CloudRoot& place : roots()) folders.push_back(place.path);
    if (!environment_.layout.cloudStorage.empty())
        folders.push_back(
            Path::appending(environment_.folders.home, environment_.layout.cloudStorage));
    return folders;
}

void FolderIndex::restartPlacesWatcher() {
    placesWatcher_.reset();
    // The key is always 0, but each renewal raises the revision, so tickets held by an earlier
    // start or its gap reports stop holding. This comes before the early return below, so a start
    // still under way is also discarded when no place is enabled.
    placesWatcherStart_.renew(0);
    // The gaps belonged to the watcher just dropped; the new one reports its own.
    if (!placeWatchGaps_.empty()) {
        placeWatchGaps_.clear();
        emit placesWatchingChanged();
    }
    std::vector<PlacesWatcher::Place> watched;
    for (const CloudRoot& place : enabledRoots()) watched.push_back({place.id, place.path});
    if (watched.empty()) return;
    const QPointer<FolderIndex> guard(this);
    const PlacesWatcher::Limits limits{static_cast<int>(settings().get(Settings::maxIndexDepth)),
                                       IndexWork::folderCap};
    auto watcher = std::make_shared<PlacesWatcher>(
        std::move(watched),
        [guard](const PlacesWatcher::Changes& changed) {
            // Posted to the application object's thread, with `guard` tested there, as the index
            // may be gone by the time the call runs. Changes carry no ticket, unlike the gap
            // reports below; `noteChangesOnDisk` matches them by place id against the places
            // enabled when its delay ends.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, changed] {
                    if (guard) guard->noteChangesOnDisk(changed);
                },
                Qt::QueuedConnection);
        },
        PlacesWatcher::latency,
        [guard, ticket = placesWatcherStart_.ticket()](const std::string& placeID, WatchGaps gaps) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, ticket, placeID, gaps] {
                    if (guard && guard->placesWatcherStart_.holds(ticket))
                        guard->notePlaceWatchGaps(placeID, gaps);
                },
                Qt::QueuedConnection);
        },
        limits);
    // Starting watches each place's own folder (the folders below are watched on the watcher's
    // threads), which can still stall on a slow mount: off the main thread. A watcher whose start
    // was overtaken by a later restart is dropped (and stops) when it arrives.
    runInBackground(
        [watcher] {
            watcher->start();
            return watcher;
        },
        [this, ticket = placesWatcherStart_.ticket()](std::shared_ptr<PlacesWatcher> started) {
            if (placesWatcherStart_.holds(ticket)) placesWatcher_ = std::move(started);
        });
}

// A place without gaps has no entry, so a missing entry and empty gaps mean the same, and a
// non-empty map means that some place has gaps. `restartPlacesWatcher` relies on this to decide
// whether to announce.
void FolderIndex::notePlaceWatchGaps(const std::string& placeID, WatchGaps gaps) {
    const auto known = placeWatchGaps_.find(placeID);
    const WatchGaps before = known == placeWatchGaps_.end() ? WatchGaps{} : known->second;
    if (before == gaps) return;
    if (gaps.empty()) {
        placeWatchGaps_.erase(placeID);
    } else {
        placeWatchGaps_[placeID] = gaps;
    }
    emit placesWatchingChanged();
}

WatchGaps FolderIndex::placeWatchGaps(const std::string& placeID) const {
    const auto known = placeWatchGaps_.find(placeID);
    return known == placeWatchGaps_.end() ? WatchGaps{} : known->second;
}

// Gathers changes by place and restarts the delay on each call, so the work runs once, after
// `placesDebounceDelay` has passed without another report.
void FolderIndex::noteChangesOnDisk(const PlacesWatcher::Changes& changes) {
    for (const auto& [placeID, folders] : changes)
        pendingPlaceChanges_[placeID].insert(folders.begin(), folders.end());
    if (placesDebounce_) environment_.scheduler.cancel(*placesDebounce_);
    placesDebounce_ = environment_.scheduler.schedule(
        placesDebounceDelay, [guard = QPointer<FolderIndex>(this)] {
            if (!guard) return;
            guard->placesDebounce_.reset();
            PlacesWatcher::Changes changed;
            // The batch is taken whole before any work starts, so changes noted from here on
            // collect in an empty map for the next run.
            changed.swap(guard->pendingPlaceChanges_);
            std::unordered_set<std::string> whole;
            // Walking the enabled places, not the batch, drops changes of places hidden or removed
            // during the delay.
            for (const CloudRoot& place : guard->enabledRoots()) {
                const auto found = changed.find(place.id);
                if (found == changed.end()) continue;
                // A change of the place's own folder covers the rest. For a place at /d, the
                // changes {/d, /d/a} reindex all of it, while {/d/a} rereads just that folder.
                if (found->second.contains(place.path)) {
                    whole.insert(place.id);
                } else {
                    guard->rereadFolders(place.id, found->second);
                }
            }
            if (!whole.empty()) guard->reindexPlaces(whole);
        });
}

void FolderIndex::addStartingPlaces() {
    for (const std::string& path : {environment_.folders.documents, environment_.folders.desktop}) {
        // Read anew on each turn, so if both starting folders are the same path, the second turn
        // finds it stored and skips it.
        const std::vector<std::string> stored = settings().get(Settings::localFolderPaths);
        if (std::find(stored.begin(), stored.end(), path) != stored.end()) continue;
        settings().addLocalFolder(path);
        const CloudRoot place = placeAt(path, CloudProviderKind::local);
        // The folder may already be a place through another source; it is then stored but neither
        // added nor indexed twice.
        if (std::any_of(roots().begin(), roots().end(),
                        [&](const CloudRoot& root) { return root.id == place.id; }))
            continue;
        std::vector<CloudRoot> grown = roots();
        grown.push_back(place);
        // The place must be among the roots before it is indexed. A grown copy is passed because
        // `setRoots` compares it with the current roots.
        setRoots(std::move(grown));
        indexRoot(place);
    }
}

}  // namespace qv

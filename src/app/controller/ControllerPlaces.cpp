// The places the index covers: where they come from, which are enabled or unplugged, the place
// watcher with its debounce, drives coming and going, and the starting places.

#include <algorithm>
#include <unordered_set>

#include "controller/AppController.h"
#include "controller/PathText.h"
#include "places/CloudDiscovery.h"
#include "places/Places.h"
#include "platform/FileChecks.h"
#include "support/Path.h"

namespace qv {
namespace {

// Gathers places from cloud discovery, the user's added cloud folders and the local folders, and
// keeps the list, the watcher and the index in step with them. `refreshRoots` rebuilds the list
// when drives come or go and has newly appeared places read. `setRoots` replaces the list and
// restarts the watcher only if the ids or their order changed. What the watcher reports is queued
// to the main thread, collected during a short delay and then read in one go.
std::vector<std::string> ids(const std::vector<CloudRoot>& places) {
    std::vector<std::string> out;
    out.reserve(places.size());
    for (const CloudRoot& place : places) out.push_back(place.id);
    return out;
}

}  // namespace

CloudRoot AppController::placeAt(const std::string& path, CloudProviderKind kind) {
    // The name and the place both come from the trimmed path, so "/A/Docs/" and "/A/Docs" give the
    // same place.
    const std::string trimmed(Path::withoutTrailingSlashes(path));
    return CloudRoot::make(kind, Path::lastComponent(trimmed), trimmed);
}

std::vector<CloudRoot> AppController::customCloudRootObjects() const {
    std::vector<CloudRoot> places;
    for (const Settings::CustomCloudRoot& custom : settings().get(Settings::customCloudRoots)) {
        // A folder that is missing now is left out of the result but stays in the settings, so it
        // returns at a later refresh once it is there again.
        if (!FileChecks::isDirectory(custom.path)) continue;
        // A stored kind that this build does not know becomes `other` rather than losing the
        // place.
        places.push_back(placeAt(
            custom.path,
            fromRawValue<CloudProviderKind>(custom.kind).value_or(CloudProviderKind::other)));
    }
    return places;
}

std::vector<CloudRoot> AppController::localRoots() const {
    std::vector<CloudRoot> places;
    for (const std::string& path : settings().get(Settings::localFolderPaths)) {
        if (FileChecks::isDirectory(path)) places.push_back(placeAt(path, CloudProviderKind::local));
    }
    return places;
}

std::vector<CloudRoot> AppController::unpluggedRoots() const {
    std::vector<CloudRoot> places;
    for (const std::string& path : settings().get(Settings::localFolderPaths)) {
        if (!Places::isAvailable(path, environment_.mounts, environment_.layout))
            places.push_back(placeAt(path, CloudProviderKind::local));
    }
    return places;
}

std::vector<CloudRoot> AppController::allRoots() const {
    std::vector<CloudRoot> found = CloudDiscovery::discoverRoots();
    for (std::vector<CloudRoot> more : {customCloudRootObjects(), localRoots()})
        found.insert(found.end(), more.begin(), more.end());
    std::vector<CloudRoot> places;
    std::unordered_set<std::string> seen;
    for (CloudRoot& place : found) {
        // The first place with an id wins, so a folder found by discovery keeps that entry even if
        // the user also added it as a cloud or local folder.
        if (seen.insert(place.id).second) places.push_back(std::move(place));
    }
    return places;
}

void AppController::setRoots(std::vector<CloudRoot> roots) {
    // Compared before the reset, which replaces the list that `roots()` returns. The restart has
    // to wait until after it, because the watcher takes its places from the new list.
    const bool sequenceChanged = ids(roots) != ids(this->roots());
    rootsModel_.reset(std::move(roots));
    if (sequenceChanged) restartPlacesWatcher();
    refreshFolderLists();
}

std::vector<CloudRoot> AppController::enabledRoots() const {
    std::vector<CloudRoot> enabled;
    // The settings hold the hidden places, not the enabled ones, so a newly found place is enabled
    // without further action.
    const std::set<std::string> hidden = settings().get(Settings::hiddenRootIDs);
    for (const CloudRoot& place : roots()) {
        if (!hidden.contains(place.id)) enabled.push_back(place);
    }
    return enabled;
}

std::unordered_set<std::string> AppController::enabledRootIDs() const {
    const std::vector<std::string> enabled = ids(enabledRoots());
    return {enabled.begin(), enabled.end()};
}

void AppController::refreshRoots() {
    // Must be taken before `setRoots`; afterwards nothing would look new.
    const std::vector<std::string> before = ids(roots());
    setRoots(allRoots());
    unpluggedModel_.reset(unpluggedRoots());

    std::unordered_set<std::string> appeared;
    const std::unordered_set<std::string> known(before.begin(), before.end());
    for (const CloudRoot& place : roots()) {
        if (!known.contains(place.id)) appeared.insert(place.id);
    }
    // Going from {A} to {A, B} reads only B. Before start-up has run, or when the earlier list was
    // empty, nothing is read from here.
    if (didBootstrap_ && !known.empty() && !appeared.empty()) reindexPlaces(appeared);

    if (selectedRootID_ &&
        std::none_of(roots().begin(), roots().end(),
                     [&](const CloudRoot& place) { return place.id == *selectedRootID_; }))
        setDrive(std::nullopt);
    // The set of places may have changed, so the suggestions for the waiting file are worked out
    // again.
    if (currentFile()) computeSuggestions();
}

void AppController::watchDrives() {
    desktop_.drives.start([guard = QPointer<AppController>(this)] {
        if (guard) guard->refreshRoots();
    });
}

void AppController::restartPlacesWatcher() {
    placesWatcher_.reset();
    // Outdates the ticket of a start still under way. This comes before the return for an empty
    // list, so that such a watcher is dropped even when no place is enabled any more.
    placesWatcherStart_.renew(0);
    std::vector<PlacesWatcher::Place> watched;
    for (const CloudRoot& place : enabledRoots()) watched.push_back({place.id, place.path});
    if (watched.empty()) return;
    auto watcher = std::make_shared<PlacesWatcher>(
        std::move(watched),
        [guard = QPointer<AppController>(this)](const std::unordered_set<std::string>& changed) {
            // Posted to the application object, which does not depend on this controller's life;
            // the guard is then tested on the main thread, where the controller is destroyed.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, changed] {
                    if (guard) guard->placesChanged(changed);
                },
                Qt::QueuedConnection);
        });
    // Starting puts a watch on every folder of every place: off the main thread. A watcher whose
    // start was overtaken by a later restart is dropped (and stops) when it arrives.
    runInBackground(
        [watcher] {
            watcher->start();
            return watcher;
        },
        [this, ticket = placesWatcherStart_.ticket()](std::shared_ptr<PlacesWatcher> started) {
            if (placesWatcherStart_.holds(ticket)) placesWatcher_ = std::move(started);
        });
}

void AppController::placesChanged(const std::unordered_set<std::string>& placeIDs) {
    // Each report adds its ids and starts the delay again. If A changes and then B before the
    // delay is over, one read covers both.
    pendingPlaceIDs_.insert(placeIDs.begin(), placeIDs.end());
    if (placesDebounce_) environment_.scheduler.cancel(*placesDebounce_);
    placesDebounce_ = environment_.scheduler.schedule(
        placesDebounceDelay, [guard = QPointer<AppController>(this)] {
            if (!guard) return;
            guard->placesDebounce_.reset();
            std::unordered_set<std::string> changed;
            // Emptying the set before the read lets changes reported from then on form a new
            // batch.
            changed.swap(guard->pendingPlaceIDs_);
            guard->reindexPlaces(changed);
        });
}

void AppController::seedStartingPlaces() {
    // While onboarding shows, the user is deciding there whether these are wanted.
    if (onboardingActive_) return;
    addStartingPlaces();
}

void AppController::addStartingPlaces() {
    for (const std::string& path : {environment_.folders.documents, environment_.folders.desktop}) {
        const std::vector<std::string> stored = settings().get(Settings::localFolderPaths);
        if (std::find(stored.begin(), stored.end(), path) != stored.end()) continue;
        settings().addLocalFolder(path);
        const CloudRoot place = placeAt(path, CloudProviderKind::local);
        // The place may be listed already from another source. Its path is then stored, but it is
        // neither listed twice nor read again.
        if (std::any_of(roots().begin(), roots().end(),
                        [&](const CloudRoot& root) { return root.id == place.id; }))
            continue;
        // Works on a copy, because `setRoots` compares the new list with the one still in the
        // model.
        std::vector<CloudRoot> grown = roots();
        grown.push_back(place);
        setRoots(std::move(grown));
        indexRoot(place);
    }
}

void AppController::setDrive(const std::optional<std::string>& rootID) {
    if (selectedRootID_ != rootID) {
        selectedRootID_ = rootID;
        emit selectedRootIDChanged();
        refreshLiveMatches();
    }
    // Written even when the selection did not change, so the stored default follows this call too.
    // No id clears the default.
    settings().set(Settings::defaultRootID, rootID);
}

QString AppController::selectedRootIDText() const {
    return selectedRootID_ ? toQString(*selectedRootID_) : QString();
}

}  // namespace qv

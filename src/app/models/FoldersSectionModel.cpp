/*
 * Serves the folder settings with data from four services, handed over one at a time through the
 * setters. The connections are made once all four are present, and the services' signals are
 * passed on as this object's own `neverSuggestChanged` and `placesChanged`. The constructor ties
 * those two to the functions that rebuild the row lists, so emitting one of them is enough to
 * refresh the rows. The disk access answer takes a separate path: it is a stored flag, renewed by
 * `load` and by each activation of the application.
 */
#include "models/FoldersSectionModel.h"

#include <QDesktopServices>
#include <QUrl>

#include "bridge/PathText.h"
#include "models/ApplicationActivation.h"
#include "models/FolderCapTexts.h"
#include "models/ServiceWiring.h"
#include "models/WatchFolderProblem.h"
#include "places/DiskAccess.h"
#include "places/IndexWork.h"
#include "support/Path.h"

namespace qv {

FoldersSectionModel::FoldersSectionModel(QObject* parent)
    : QObject(parent),
      diskAccessProbe_([] { return DiskAccess::hasFullDiskAccess(); }),
      neverSuggestFolders_(
          {{"path", [](const NamedFolder& row) { return QVariant(row.path); }},
           {"name", [](const NamedFolder& row) { return QVariant(row.name); }},
           {"place", [](const NamedFolder& row) { return QVariant::fromValue(row.place); }}},
          this),
      placeWatchProblems_(
          {{"path", [](const PlaceProblem& row) { return QVariant(row.path); }},
           {"problem", [](const PlaceProblem& row) { return QVariant(row.problem); }}},
          this) {
    // The rows are rebuilt from this object's own signals, so these connections outlive a change
    // of services and are not made again in `wire`.
    connect(this, &FoldersSectionModel::neverSuggestChanged, this,
            &FoldersSectionModel::makeNeverSuggestFolders);
    connect(this, &FoldersSectionModel::placesChanged, this,
            &FoldersSectionModel::makePlaceWatchProblems);
    // Each never-suggest row carries a cloud place worked out from the index's roots, so a change
    // of places makes these rows stale even when the stored paths stay the same.
    connect(this, &FoldersSectionModel::placesChanged, this,
            &FoldersSectionModel::makeNeverSuggestFolders);
    onApplicationActive(this, [this] { applicationBecameActive(); });
}

void FoldersSectionModel::setController(AppController* controller) {
    ServiceWiring::replace(controller_, controller, *this);
}

void FoldersSectionModel::setPreferences(Preferences* preferences) {
    ServiceWiring::replace(preferences_, preferences, *this);
}

void FoldersSectionModel::setFolderIndex(FolderIndex* index) {
    ServiceWiring::replace(index_, index, *this);
}

void FoldersSectionModel::setSuggestions(Suggestions* suggestions) {
    ServiceWiring::replace(suggestions_, suggestions, *this);
}

// The new probe is not run here: the stored answer stands until the next `load` or activation. It
// must be callable, since both call it without a check.
void FoldersSectionModel::setDiskAccessProbe(std::function<bool()> probe) {
    diskAccessProbe_ = std::move(probe);
}

// Has to run while the pointers still hold the outgoing services. The controller and the
// suggestions are left out because `wire` connects to none of their signals.
void FoldersSectionModel::unwire() {
    if (preferences_) disconnect(preferences_, nullptr, this, nullptr);
    if (index_) disconnect(index_, nullptr, this, nullptr);
}

// Relies on `unwire` having dropped the earlier connections, or each signal would be handled
// twice. The signals at the end go out even when a service is missing: `load` then returns early,
// and it is `placesChanged` that empties both lists.
void FoldersSectionModel::wire() {
    if (ready()) {
        connect(preferences_, &Preferences::neverSuggestPathsChanged, this,
                &FoldersSectionModel::neverSuggestChanged);
        connect(index_, &FolderIndex::placesChanged, this, &FoldersSectionModel::placesChanged);
        connect(index_, &FolderIndex::placesWatchingChanged, this,
                &FoldersSectionModel::placesChanged);
    }
    emit servicesChanged();
    // Everything shown comes from the services: all of it is new.
    emit placesChanged();
    load();
}

void FoldersSectionModel::load() {
    if (!ready()) return;
    setFullDiskAccess(diskAccessProbe_());
    emit neverSuggestChanged();
}

// The probe comes first, so access granted a moment ago already counts for the seeding in this
// same activation. The stored list of local places is the only guard against seeding again.
void FoldersSectionModel::applicationBecameActive() {
    setFullDiskAccess(diskAccessProbe_());
    if (ready() && preferences_->get(Settings::localFolderPaths).empty() && fullDiskAccess_)
        controller_->seedStartingPlaces();
}

// The flag starts as false, so a first probe that answers false announces nothing.
void FoldersSectionModel::setFullDiskAccess(bool granted) {
    if (fullDiskAccess_ == granted) return;
    fullDiskAccess_ = granted;
    emit fullDiskAccessChanged();
}

QString FoldersSectionModel::fullDiskAccessDetail() const {
    if (fullDiskAccess_)
        return QStringLiteral("It can read your home folder and Downloads, so it can file into any "
                              "of your folders.");
    return QStringLiteral("It can't read your home folder or Downloads. Check that both are yours "
                          "and can be opened.");
}

void FoldersSectionModel::turnOnDiskAccess() const {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(DiskAccess::settingsURL())));
}

void FoldersSectionModel::makeNeverSuggestFolders() {
    std::vector<NamedFolder> rows;
    if (ready()) {
        const std::vector<CloudRoot>& places = index_->roots();
        for (const std::string& path : preferences_->get(Settings::neverSuggestPaths)) {
            rows.push_back({toQString(path), toQString(Path::lastComponent(path)),
                            CloudPlace::of(path, places)});
        }
    }
    neverSuggestFolders_.update(std::move(rows));
}

void FoldersSectionModel::makePlaceWatchProblems() {
    std::vector<PlaceProblem> rows;
    // The conditional yields a copy, not a reference into the index. With a service missing it is
    // empty, so the loop below never reaches `index_`.
    const std::vector<CloudRoot> places =
        ready() ? index_->roots() : std::vector<CloudRoot>{};
    // The cap is told once, for every place it cuts short; a place it cuts is neither indexed nor
    // watched beyond it, which that one notice says.
    if (ready()) {
        const QString cap =
            FolderCapTexts::notice(index_->capCuts(), places, IndexWork::folderCap);
        // The empty path marks the notice as belonging to no single place.
        if (!cap.isEmpty()) rows.push_back({QString(), cap});
    }
    for (const CloudRoot& place : places) {
        // A local copy, so clearing `overCap` leaves the index's own numbers alone. A place cut by
        // the cap can still get a row here for its other gaps.
        WatchGaps gaps = index_->placeWatchGaps(place.id);
        if (index_->placeCutByCap(place.id)) gaps.overCap = 0;
        const QString problem = WatchFolderProblem::ofGaps(gaps, toQString(place.displayName));
        if (problem.isEmpty()) continue;
        rows.push_back({toQString(place.path), problem});
    }
    placeWatchProblems_.update(std::move(rows));
}

// The rows are not edited here or in `suggestAgain`; they follow once the preferences announce a
// changed list.
void FoldersSectionModel::chooseNeverSuggest() {
    if (ready()) suggestions_->chooseFolderToNeverSuggest();
}

void FoldersSectionModel::suggestAgain(const QString& path) {
    if (ready()) suggestions_->suggestAgain(path);
}

}  // namespace qv

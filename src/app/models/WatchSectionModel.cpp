/*
 * Presents the watched folders and the state of the watching to the settings screen, over two
 * services that may be set in either order. The setters leave the exchange to `ServiceWiring`, and
 * `wire` connects to the watching once both services are there. `watchingChanged` is the hub: it
 * refreshes the bindings and also rebuilds the folder rows. The other values are computed at each
 * read, so they need no upkeep.
 */
#include "models/WatchSectionModel.h"

#include "bridge/PathText.h"
#include "models/ServiceWiring.h"
#include "models/WatchFolderProblem.h"
#include "support/Path.h"

namespace qv {
namespace {

// Gives `failedPaths` an empty list that outlives the call, since it returns a reference and may
// have no watcher to ask.
const std::vector<std::string>& noFailures() {
    static const std::vector<std::string> none;
    return none;
}

// The folders whose watch could not be started when the running watcher started.
const std::vector<std::string>& failedPaths(const Watching* watching) {
    if (!watching || !watching->watcher()) return noFailures();
    return watching->watcher()->failedPaths();
}

// The folder's problem as the running watcher (if any) leaves it.
QString problemOf(const Watching* watching, const std::string& path) {
    // Without a watcher both the failures and the gaps are empty, so only the checks on the folder
    // itself can find a problem.
    const DownloadsWatcher* watcher = watching ? watching->watcher() : nullptr;
    return WatchFolderProblem::of(path, failedPaths(watching),
                                  watcher ? watcher->gapsOf(path) : WatchGaps{});
}

}  // namespace

WatchSectionModel::WatchSectionModel(QObject* parent)
    : QObject(parent),
      watchFolders_({{"path", [](const WatchedFolder& row) { return QVariant(row.path); }},
                     {"name", [](const WatchedFolder& row) { return QVariant(row.name); }},
                     {"problem", [](const WatchedFolder& row) { return QVariant(row.problem); }}},
                    this) {
    // Qt calls slots in the order they were connected, so the rows are rebuilt before bindings
    // made later on this signal run.
    connect(this, &WatchSectionModel::watchingChanged, this,
            &WatchSectionModel::makeWatchFolders);
}

void WatchSectionModel::setPreferences(Preferences* preferences) {
    ServiceWiring::replace(preferences_, preferences, *this);
}

void WatchSectionModel::setWatching(Watching* watching) {
    ServiceWiring::replace(watching_, watching, *this);
}

void WatchSectionModel::unwire() {
    // The watching is the only service this object connects to, so the preferences need no
    // disconnecting.
    if (watching_) disconnect(watching_, nullptr, this, nullptr);
}

void WatchSectionModel::wire() {
    // Signal to signal, so the watching's changes are passed straight on. With one service still
    // unset nothing is connected, but both signals below go out all the same and the views read
    // the empty state.
    if (ready())
        connect(watching_, &Watching::watchingChanged, this, &WatchSectionModel::watchingChanged);
    emit servicesChanged();
    emit watchingChanged();
}

QString WatchSectionModel::downloadsPath() const {
    return ready() ? toQString(watching_->userFolders().downloads) : QString();
}

QString WatchSectionModel::dropFolderPath() const {
    return ready() ? toQString(watching_->userFolders().inbox) : QString();
}

QString WatchSectionModel::downloadsProblem() const {
    if (!ready()) return {};
    return problemOf(watching_, watching_->userFolders().downloads);
}

QString WatchSectionModel::dropFolderProblem() const {
    if (!ready()) return {};
    return problemOf(watching_, watching_->userFolders().inbox);
}

void WatchSectionModel::makeWatchFolders() {
    std::vector<WatchedFolder> rows;
    if (ready()) {
        for (const std::string& path : preferences_->get(Settings::watchFolderPaths)) {
            rows.push_back({toQString(path), toQString(Path::lastComponent(path)),
                            problemOf(watching_, path)});
        }
    }
    // Equal rows leave the views untouched, and the same number of rows is changed in place; going
    // from 2 folders to 3 resets the model.
    watchFolders_.update(std::move(rows));
}

bool WatchSectionModel::watchingNow() const {
    return ready() && watching_->isWatching();
}

QString WatchSectionModel::watchStatus() const {
    return watchingNow() ? QStringLiteral("Watching now") : QStringLiteral("Paused");
}

QString WatchSectionModel::watchToggleTitle() const {
    return watchingNow() ? QStringLiteral("Pause") : QStringLiteral("Resume");
}

QString WatchSectionModel::watchWarning() const {
    // Counts the folders that failed when the running watcher started, not what is readable now.
    // It needs only the watching, not both services.
    const std::size_t failed = failedPaths(watching_).size();
    if (failed == 0) return {};
    return QStringLiteral("The system is denying access to %1 of these. Downloads there land "
                          "without a prompt.")
        .arg(failed);
}

// This and the next two actions only pass the request on; the rows here change when
// `watchingChanged` arrives.
void WatchSectionModel::addWatchFolder() {
    if (ready()) watching_->addWatchFolder();
}

void WatchSectionModel::removeWatchFolder(const QString& path) {
    if (ready()) watching_->removeWatchFolder(path);
}

void WatchSectionModel::toggleWatching() {
    if (ready()) watching_->toggleWatching();
}

}  // namespace qv

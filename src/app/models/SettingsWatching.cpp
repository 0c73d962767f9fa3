// Where it watches (the fixed folders, the user's watch folders, the status line and its link,
// the warning) and the Folders section (Full Disk Access, the never-suggest list, and the places
// indexed or watched only in part).

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include "bridge/PathText.h"
#include "models/FolderCapTexts.h"
#include "models/SettingsScreenModel.h"
#include "models/WatchFolderProblem.h"
#include "places/DiskAccess.h"
#include "places/IndexWork.h"
#include "support/Path.h"

namespace qv {
namespace {

// A static empty list lets failedPaths() return a reference even when there is no watcher; a local
// or temporary vector would leave that reference dangling.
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
    // Without a watcher both the failed list and the gaps are empty, so whatever problem is told
    // then comes from the path alone.
    const DownloadsWatcher* watcher = watching ? watching->watcher() : nullptr;
    return WatchFolderProblem::of(path, failedPaths(watching),
                                  watcher ? watcher->gapsOf(path) : WatchGaps{});
}

}  // namespace

QString SettingsScreenModel::downloadsPath() const {
    return ready() ? toQString(watching_->userFolders().downloads) : QString();
}

QString SettingsScreenModel::dropFolderPath() const {
    // The drop folder is the `inbox` of the same userFolders() that names Downloads; both texts
    // are empty until all five services are set.
    return ready() ? toQString(watching_->userFolders().inbox) : QString();
}

QString SettingsScreenModel::downloadsProblem() const {
    if (!ready()) return {};
    return problemOf(watching_, watching_->userFolders().downloads);
}

QString SettingsScreenModel::dropFolderProblem() const {
    if (!ready()) return {};
    return problemOf(watching_, watching_->userFolders().inbox);
}

// Rebuilds all rows in stored order. When the services are not ready the empty vector still goes
// to the model, so old rows do not linger.
void SettingsScreenModel::makeWatchFolders() {
    std::vector<WatchedFolder> rows;
    if (ready()) {
        for (const std::string& path : preferences_->get(Settings::watchFolderPaths)) {
            rows.push_back({toQString(path), toQString(Path::lastComponent(path)),
                            problemOf(watching_, path)});
        }
    }
    watchFolders_.update(std::move(rows));
}

bool SettingsScreenModel::watchingNow() const {
    // ready() comes first, so a missing service reads as paused and watching_ is not dereferenced.
    return ready() && watching_->isWatching();
}

QString SettingsScreenModel::watchStatus() const {
    return watchingNow() ? QStringLiteral("Watching now") : QStringLiteral("Paused");
}

QString SettingsScreenModel::watchToggleTitle() const {
    return watchingNow() ? QStringLiteral("Pause") : QStringLiteral("Resume");
}

QString SettingsScreenModel::watchWarning() const {
    // Needs no ready() check, since failedPaths() accepts a null pointer. Only folders whose watch
    // failed to start are counted: two of them give "denying access to 2 of these", while gaps
    // inside a watched folder show on that folder's row instead.
    const std::size_t failed = failedPaths(watching_).size();
    if (failed == 0) return {};
    return QStringLiteral("The system is denying access to %1 of these. Downloads there land "
                          "without a prompt.")
        .arg(failed);
}

void SettingsScreenModel::addWatchFolder() {
    if (!ready()) return;
    watching_->addWatchFolder();
    // Emitted whether or not a folder was added; the rows are then read again from the stored
    // list.
    emit watchingChanged();
}

void SettingsScreenModel::removeWatchFolder(const QString& path) {
    if (!ready()) return;
    watching_->removeWatchFolder(path);
    emit watchingChanged();
}

void SettingsScreenModel::toggleWatching() {
    // Unlike adding and removing, this announces nothing itself, so the status line and link
    // change only when watchingChanged is emitted elsewhere.
    if (ready()) watching_->toggleWatching();
}

QString SettingsScreenModel::fullDiskAccessDetail() const {
    // Reads the remembered result and does not probe, so the text is as old as the last test of
    // access.
    if (fullDiskAccess_)
        return QStringLiteral("It can read your home folder and Downloads, so it can file into any "
                              "of your folders.");
    return QStringLiteral("It can't read your home folder or Downloads. Check that both are yours "
                          "and can be opened.");
}

void SettingsScreenModel::turnOnDiskAccess() const {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(DiskAccess::settingsURL())));
}

void SettingsScreenModel::makeNeverSuggestFolders() {
    std::vector<NamedFolder> rows;
    if (ready()) {
        // The current places are looked up once and each stored folder is matched against them,
        // which is why a change of places must rebuild these rows too.
        const std::vector<CloudRoot>& places = index_->roots();
        for (const std::string& path : preferences_->get(Settings::neverSuggestPaths)) {
            rows.push_back({toQString(path), toQString(Path::lastComponent(path)),
                            CloudPlace::of(path, places)});
        }
    }
    neverSuggestFolders_.update(std::move(rows));
}

void SettingsScreenModel::makePlaceWatchProblems() {
    std::vector<PlaceProblem> rows;
    // Held by value because the two branches differ: one is the index's own list, the other a
    // temporary. When not ready the list is empty, so the loop below does not run and index_ is
    // not touched.
    const std::vector<CloudRoot> places =
        ready() ? index_->roots() : std::vector<CloudRoot>{};
    // The cap is told once, for every place it cuts short; a place it cuts is neither indexed nor
    // watched beyond it, which that one notice says.
    if (ready()) {
        const QString cap =
            FolderCapTexts::notice(index_->capCuts(), places, IndexWork::folderCap);
        // The empty path marks a row that speaks for several places at once. It is pushed before
        // the loop, which keeps it first in the list.
        if (!cap.isEmpty()) rows.push_back({QString(), cap});
    }
    for (const CloudRoot& place : places) {
        WatchGaps gaps = index_->placeWatchGaps(place.id);
        // Only the cap's share is cleared, and only for a place the notice above already covers.
        // With overCap at 40 and another gap besides, the 40 becomes 0 and the other gap is still
        // told; a place the cap did not cut keeps its count.
        if (index_->placeCutByCap(place.id)) gaps.overCap = 0;
        const QString problem = WatchFolderProblem::ofGaps(gaps, toQString(place.displayName));
        // A place with nothing left to tell gets no row, so the list may end up empty.
        if (problem.isEmpty()) continue;
        rows.push_back({toQString(place.path), problem});
    }
    placeWatchProblems_.update(std::move(rows));
}

void SettingsScreenModel::chooseNeverSuggest() {
    if (!ready()) return;
    suggestions_->chooseFolderToNeverSuggest();
    // Announced without checking whether the list changed, so the rows are rebuilt from the stored
    // paths either way.
    emit neverSuggestChanged();
}

void SettingsScreenModel::suggestAgain(const QString& path) {
    if (!ready()) return;
    suggestions_->suggestAgain(path);
    emit neverSuggestChanged();
}

}  // namespace qv

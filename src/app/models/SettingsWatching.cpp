// Where it watches (the fixed folders, the user's watch folders, the status line and its link,
// the warning) and the Folders section (Full Disk Access, the never-suggest list, and the places
// indexed or watched only in part).

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

#include "models/SettingsScreenModel.h"
#include "models/WatchFolderProblem.h"
#include "places/DiskAccess.h"
#include "places/IndexWork.h"
#include "services/PathText.h"
#include "support/Path.h"

namespace qv {
namespace {

const std::vector<std::string>& noFailures() {
    static const std::vector<std::string> none;
    return none;
}

// The folders whose watch could not be started when the running watcher started.
const std::vector<std::string>& failedPaths(const AppController* controller) {
    if (!controller || !controller->watching().watcher()) return noFailures();
    return controller->watching().watcher()->failedPaths();
}

// The folder's problem as the running watcher (if any) leaves it.
QString problemOf(const AppController* controller, const std::string& path) {
    const DownloadsWatcher* watcher = controller ? controller->watching().watcher() : nullptr;
    return WatchFolderProblem::of(path, failedPaths(controller),
                                  watcher ? watcher->gapsOf(path) : WatchGaps{});
}

}  // namespace

QString SettingsScreenModel::downloadsPath() const {
    return controller_ ? toQString(controller_->userFolders().downloads) : QString();
}

QString SettingsScreenModel::dropFolderPath() const {
    return controller_ ? toQString(controller_->userFolders().inbox) : QString();
}

QString SettingsScreenModel::downloadsProblem() const {
    if (!controller_) return {};
    return problemOf(controller_, controller_->userFolders().downloads);
}

QString SettingsScreenModel::dropFolderProblem() const {
    if (!controller_) return {};
    return problemOf(controller_, controller_->userFolders().inbox);
}

void SettingsScreenModel::makeWatchFolders() {
    std::vector<WatchedFolder> rows;
    if (controller_) {
        for (const std::string& path : settings()->get(Settings::watchFolderPaths)) {
            rows.push_back({toQString(path), toQString(Path::lastComponent(path)),
                            problemOf(controller_, path)});
        }
    }
    watchFolders_.update(std::move(rows));
}

bool SettingsScreenModel::watchingNow() const {
    return controller_ && controller_->watching().isWatching();
}

QString SettingsScreenModel::watchStatus() const {
    return watchingNow() ? QStringLiteral("Watching now") : QStringLiteral("Paused");
}

QString SettingsScreenModel::watchToggleTitle() const {
    return watchingNow() ? QStringLiteral("Pause") : QStringLiteral("Resume");
}

QString SettingsScreenModel::watchWarning() const {
    const std::size_t failed = failedPaths(controller_).size();
    if (failed == 0) return {};
    return QStringLiteral("The system is denying access to %1 of these. Downloads there land "
                          "without a prompt.")
        .arg(failed);
}

void SettingsScreenModel::addWatchFolder() {
    if (!controller_) return;
    controller_->watching().addWatchFolder();
    emit watchingChanged();
}

void SettingsScreenModel::removeWatchFolder(const QString& path) {
    if (!controller_) return;
    controller_->watching().removeWatchFolder(path);
    emit watchingChanged();
}

void SettingsScreenModel::toggleWatching() {
    if (controller_) controller_->watching().toggleWatching();
}

QString SettingsScreenModel::fullDiskAccessDetail() const {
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
    if (controller_) {
        const std::vector<CloudRoot>& places = controller_->folderIndex().roots();
        for (const std::string& path : settings()->get(Settings::neverSuggestPaths)) {
            rows.push_back({toQString(path), toQString(Path::lastComponent(path)),
                            CloudPlace::of(path, places)});
        }
    }
    neverSuggestFolders_.update(std::move(rows));
}

void SettingsScreenModel::makePlaceWatchProblems() {
    std::vector<PlaceProblem> rows;
    const std::vector<CloudRoot> places =
        controller_ ? controller_->folderIndex().roots() : std::vector<CloudRoot>{};
    for (const CloudRoot& place : places) {
        // A place the cap cuts short is neither indexed nor watched beyond the cap: the one
        // sentence says both.
        WatchGaps gaps = controller_->folderIndex().placeWatchGaps(place.id);
        QStringList sentences;
        if (controller_->folderIndex().placeCutByCap(place.id)) {
            sentences.append(WatchFolderProblem::cutByCap(IndexWork::folderCap));
            gaps.overCap = 0;
        }
        const QString watching = WatchFolderProblem::ofGaps(gaps, toQString(place.displayName));
        if (!watching.isEmpty()) sentences.append(watching);
        const QString problem = sentences.join(QLatin1Char(' '));
        if (problem.isEmpty()) continue;
        rows.push_back({toQString(place.path), problem});
    }
    placeWatchProblems_.update(std::move(rows));
}

void SettingsScreenModel::chooseNeverSuggest() {
    if (!controller_) return;
    controller_->suggestions().chooseFolderToNeverSuggest();
    emit neverSuggestChanged();
}

void SettingsScreenModel::suggestAgain(const QString& path) {
    if (!controller_) return;
    controller_->suggestions().suggestAgain(path);
    emit neverSuggestChanged();
}

}  // namespace qv

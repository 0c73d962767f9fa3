// Construction, the published state and its setters, the hosted-model status and the appearance.

#include "controller/AppController.h"

#include <QDateTime>

#include "controller/PathText.h"
#include "controller/RowRoles.h"
#include "places/DiskAccess.h"
#include "storage/Keychain.h"
#include "support/Path.h"

namespace qv {
namespace {

QVariant text(const std::string& value) {
    return QString::fromStdString(value);
}

QVariant pathText(const std::string& value) {
    return toQString(value);
}

const std::vector<ValueListModel<FilingEvent>::Role>& eventRoles() {
    static const std::vector<ValueListModel<FilingEvent>::Role> roles{
        {"eventID", [](const FilingEvent& event) { return text(event.id); }},
        {"timestamp",
         [](const FilingEvent& event) {
             return QVariant::fromValue(QDateTime::fromMSecsSinceEpoch(
                 std::chrono::duration_cast<std::chrono::milliseconds>(
                     event.timestamp.time_since_epoch())
                     .count()));
         }},
        {"sourceName", [](const FilingEvent& event) { return pathText(event.sourceName); }},
        {"destinationPath", [](const FilingEvent& event) { return text(event.destinationPath); }},
        {"movedToPath", [](const FilingEvent& event) { return pathText(event.movedToPath); }},
        {"originalPath", [](const FilingEvent& event) { return pathText(event.originalPath); }},
        {"undone",
         [](const FilingEvent& event) { return QVariant(event.action == FilingAction::undone); }},
    };
    return roles;
}

const std::vector<ValueListModel<AppController::ResultRow>::Role>& resultRoles() {
    using Row = AppController::ResultRow;
    static const std::vector<ValueListModel<Row>::Role> roles{
        {"folderID", [](const Row& row) { return pathText(row.suggestion.folder.id); }},
        {"rootID", [](const Row& row) { return pathText(row.suggestion.folder.rootID); }},
        {"name", [](const Row& row) { return text(row.suggestion.folder.shownName()); }},
        {"displayPath", [](const Row& row) { return text(row.suggestion.folder.displayPath); }},
        {"path", [](const Row& row) { return pathText(row.suggestion.folder.path); }},
        {"score", [](const Row& row) { return QVariant(row.suggestion.score); }},
        {"reasons",
         [](const Row& row) {
             QStringList reasons;
             for (const std::string& reason : row.suggestion.reasons)
                 reasons.append(QString::fromStdString(reason));
             return QVariant(reasons);
         }},
        {"location", [](const Row& row) { return text(row.location); }},
    };
    return roles;
}

}  // namespace

AppController::AppController(EngineServices services, Preferences& preferences,
                             ControllerEnvironment environment, Desktop desktop, FolderIndex& index,
                             Watching& watching, CaptureQueue& queue, WorkQueue& work,
                             QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      preferences_(preferences),
      environment_(std::move(environment)),
      desktop_(desktop),
      eventsModel_(eventRoles()),
      unpackMemory_(services_.store),
      displayResultsModel_(resultRoles()),
      everywhereModel_(RowRoles::folders()),
      fileIndex_(environment_.scheduler),
      spotlight_(FolderSpotlight::Setup{
          environment_.scheduler, &fileIndex_, [] { return DiskAccess::hasFullDiskAccess(); },
          &environment_.mounts, environment_.folders.home, environment_.layout}),
      index_(index),
      watching_(watching),
      queue_(queue),
      work_(work) {
    // The result list follows everything it is made of.
    for (auto changed : {&AppController::suggestionsChanged,
                         &AppController::currentSourceDomainChanged,
                         &AppController::filingChoicesChanged})
        connect(this, changed, this, &AppController::scheduleDisplayResultsRefresh);
    connect(&index_, &FolderIndex::foldersChanged, this,
            &AppController::scheduleDisplayResultsRefresh);
    connect(index_.rootsModel(), &QAbstractItemModel::modelReset, this,
            &AppController::scheduleDisplayResultsRefresh);
    // A waiting file is ranked again over what the index holds now.
    for (auto changed : {&FolderIndex::indexRead, &FolderIndex::placesRefreshed}) {
        connect(&index_, changed, this, [this] {
            if (currentFile()) computeSuggestions();
        });
    }

    // The tray item tells the number of waiting files and whether watching runs at every change.
    connect(&queue_, &CaptureQueue::queueChanged, this, &AppController::refreshTray);
    connect(&watching_, &Watching::watchingChanged, this, &AppController::refreshTray);

    // What the watcher catches joins the queue; the queue's changes reach the current file.
    connect(&watching_, &Watching::filesCaught, this,
            [this](const std::vector<std::string>& files) { queue_.catchNewFiles(files); });
    connect(&queue_, &CaptureQueue::currentChanged, this, &AppController::onCurrentChanged);
    connect(&queue_, &CaptureQueue::arrivedBehind, this, [this] { syncFilingWindow(false); });
    connect(&queue_, &CaptureQueue::currentRewritten, this, [this] {
        rereadCurrentFile();
        // A document reported again may be complete now.
        retryWaitingFiling();
    });
    connect(&queue_, &CaptureQueue::trashRefused, this,
            [this](const QString& problem) { setFilingProblem(problem); });
    connect(&queue_, &CaptureQueue::dropNotKept, this, &AppController::reportProblem);

    connect(&preferences_, &Preferences::reduceSizeByDefaultChanged, this,
            &AppController::reduceSizeChanged);
    connect(&preferences_, &Preferences::reduceTargetMBChanged, this,
            &AppController::reduceTargetMBChanged);
}

AppController::~AppController() = default;

void AppController::refreshHostedStatus() {
    auto secrets = services_.secrets;
    work_.run([secrets] { return Keychain::resolveAPIKey(*secrets).has_value(); },
               [this](bool found) {
                   hostedConfigured_ = found;
                   emit hostedStatusChanged();
               });
}

void AppController::setAppearance(const QString& appearance) {
    settings().setAppearance(appearance);
    emit appearanceChanged();
}

void AppController::setFollowSystemAppearanceFlag(bool on) {
    settings().setFollowSystemAppearance(on);
    emit followSystemAppearanceChanged();
}

void AppController::setFollowSystemAppearance(bool on, bool systemIsDark) {
    setFollowSystemAppearanceFlag(on);
    if (on) setAppearance(systemIsDark ? QStringLiteral("dark") : QStringLiteral("light"));
}

void AppController::setStatus(const QString& status) {
    if (status_ == status) return;
    status_ = status;
    emit statusChanged();
}

void AppController::setRenameText(const QString& text) {
    if (renameText_ == text) return;
    renameText_ = text;
    emit renameTextChanged();
}

void AppController::setReduceSize(bool on) {
    settings().setReduceSizeByDefault(on);
}

void AppController::setReduceTargetMB(int megabytes) {
    settings().setReduceTargetMB(megabytes);
}

void AppController::setFilingProblem(std::optional<QString> problem) {
    if (filingProblem_ == problem) return;
    filingProblem_ = std::move(problem);
    emit filingProblemChanged();
}

QString AppController::filingProblemText() const {
    return filingProblem_.value_or(QString());
}

}  // namespace qv

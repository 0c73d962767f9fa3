// The entry point: the desktop's real parts around the application's services (AppComposition).

#include <sys/prctl.h>

#include <QApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStandardPaths>

#include "crash/CrashReporter.h"
#include "crash/CrashReportPrompt.h"
#include "design/BrandMark.h"
#include "models/ConfinedThumbnailMaker.h"
#include "platform/Mounts.h"
#include "platform/PathAccess.h"
#include "platform/SecretStoreLibsecret.h"
#include "platform/TrackerFolderQuery.h"
#include "services/EngineServices.h"
#include "services/FailureLog.h"
#include "services/Preferences.h"
#include "services/QtScheduler.h"
#include "shell/AppComposition.h"
#include "shell/Application.h"
#include "shell/DesktopFacilities.h"
#include "shell/LaunchSequence.h"
#include "shell/OnboardingWindowHost.h"
#include "shell/QuickWindowHost.h"
#include "shell/ShaderCache.h"
#include "shell/SingleInstance.h"
#include "shell/StartupProblems.h"
#include "shell/SystemTrayItem.h"
#include "shell/TerminationQuit.h"
#include "storage/Database.h"
#include "storage/Settings.h"
#include "storage/Store.h"
#include "text/Embedder.h"

int main(int argc, char* argv[]) {
    // Another process of the user (a document reader that a hostile file took over, say) can
    // neither attach to this one nor read its memory or environment, which may hold a key.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // First of all, so that a crash anywhere after this leaves a report.
    qv::CrashReporter::install();
    qv::setApplicationIdentity();
    qv::ShaderCache::turnOffWhereItCannotBeKept();
    QApplication app(argc, argv);
    qv::sendFailuresToAppLog();
    qv::ShaderCache::dropBrokenBakedShaders(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
    qv::CrashReporter::installExceptionHandler();
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvantel"));
    // The installed icon when there is one; run from the checkout, the one built in.
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("quorvantel"), QIcon(QStringLiteral(":/quorvantel/icons/quorvantel.svg"))));
    // The application keeps watching with its window closed; it ends from the tray's menu.
    QApplication::setQuitOnLastWindowClosed(false);

    // A home that keeps it from running stops it here, with one message that says what to do.
    qv::SingleInstance instance(qv::SingleInstance::defaultLockPath(),
                                qv::SingleInstance::defaultSocketPath());
    switch (instance.claim()) {
        case qv::SingleInstance::Claim::first:
            break;
        case qv::SingleInstance::Claim::shown:
            return 0;
        case qv::SingleInstance::Claim::unreached:
            qv::StartupProblems::tell(qv::StartupProblems::unreached(), QMessageBox::Information);
            return 0;
        case qv::SingleInstance::Claim::blocked:
            qv::StartupProblems::tell(qv::StartupProblems::lockBlocked(
                instance.lockPath(), instance.blocker(), instance.failure()));
            return 1;
    }
    const std::string settingsPath = qv::Settings::defaultSettingsPath();
    if (const qv::PathAccess::Finding blocked =
            qv::PathAccess::fileFor(settingsPath, qv::PathAccess::Use::read);
        blocked.blocker != qv::PathAccess::Blocker::none) {
        qv::StartupProblems::tell(qv::StartupProblems::settingsBlocked(
            QString::fromStdString(settingsPath), blocked));
        return 1;
    }
    qv::EngineServices engineServices;
    try {
        engineServices = qv::EngineServices::open(
            qv::Embedder::english(qv::Embedder::standardDataFolders()),
            std::make_shared<qv::LibsecretSecretStore>(), std::make_shared<qv::SystemClock>());
    } catch (const qv::DBError& error) {
        // Nothing was changed: the history stays for a launch that can open it.
        qv::StartupProblems::tell(
            qv::StartupProblems::historyBlocked(qv::Store::defaultDatabaseURL(), error));
        return 1;
    }
    if (engineServices.startupProblem) {
        qv::StartupProblems::tell(QString::fromStdString(*engineServices.startupProblem),
                                  QMessageBox::Warning);
    }
    // From here on a logout or `kill` ends it as the tray's Quit does, writing what a quit
    // writes; until here, while nothing runs yet (a message of the start may be up), it ends at
    // once.
    qv::TerminationQuit terminationQuit;
    const std::shared_ptr<qv::Settings> settings = engineServices.settings;
    qv::Preferences preferences(settings);

    qv::QtScheduler scheduler;
    QQmlApplicationEngine engine;
    qv::registerAppModule(engine);
    // The services the windows and the tray item reach; made once the desktop's parts are
    // (before any window shows).
    qv::AppComposition* composed = nullptr;
    qv::QuickWindowHost window(
        [&engine, &composed] {
            return qv::createWindow(engine, qv::mainWindowUrl, composed->views());
        },
        preferences);
    qv::OnboardingWindowHost onboarding([&engine, &composed] {
        return qv::createWindow(engine, qv::onboardingWindowUrl, composed->views());
    });
    qv::SystemTrayItem tray(QString::fromLatin1(qv::BrandMarks::resourcePath),
                            {[&composed] { composed->controller().presentMainWindow(); },
                             [&composed] { composed->watching().toggleWatching(); },
                             [&composed] { composed->updates().checkForUpdates(); },
                             [] { QCoreApplication::quit(); }});
    qv::GioTrash trash;
    qv::DialogFilePicker picker;
    qv::MountInfoDriveMonitor drives;
    qv::LauncherBadge badge;
    qv::FileManagerViewer viewer;

    // The services, over one serial work queue whose results arrive on the main thread. They end
    // first (the worker joins before anything else of theirs), before the desktop's parts.
    qv::AppComposition composition(
        std::move(engineServices), preferences,
        {qv::UserFolders::current(), qv::PlatformLayout::current(), scheduler,
         qv::MountTable::system(), drives,
         qv::Desktop{window, onboarding, tray, trash, picker, &viewer},
         [&scheduler]() -> std::unique_ptr<qv::FolderNameQuery> {
             return qv::TrackerFolderQuery::connectToFileIndex(scheduler);
         },
         std::make_shared<qv::ConfinedThumbnailMaker>()});
    composed = &composition;
    qv::AppController& appController = composition.controller();
    QObject::connect(&instance, &qv::SingleInstance::showRequested, &appController,
                     [&appController] { appController.reopen(); });

    // A newer version, and the outcome of a check the user asked for, are told from the tray.
    qv::Updates& updates = composition.updates();
    QObject::connect(&updates, &qv::Updates::checkFinished, &updates, [&updates, &tray] {
        if (updates.outcome() == qv::Updates::Outcome::available) {
            tray.notify(QStringLiteral("Update available"), updates.outcomeText(),
                        [&updates] { updates.openDownloadPage(); });
        } else if (updates.lastCheckByUser()) {
            tray.notify(QStringLiteral("Wendix"), updates.outcomeText(), {});
        }
    });
    updates.start();

    qv::runLaunchSequence(appController, composition.captureQueue(), badge);
    qv::CrashUploader::askAboutPendingReportsAfterDelay(engine, *settings);
    return QApplication::exec();
}

// The entry point and the one place where the application's services are built and connected.

#include <sys/prctl.h>

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include "controller/AppController.h"
#include "crash/CrashReporter.h"
#include "crash/CrashReportPrompt.h"
#include "design/BrandMark.h"
#include "models/ConfinedThumbnailMaker.h"
#include "places/PlatformLayout.h"
#include "places/UserFolders.h"
#include "platform/Mounts.h"
#include "platform/SecretStoreLibsecret.h"
#include "platform/TrackerFolderQuery.h"
#include "services/AppLog.h"
#include "services/CaptureQueue.h"
#include "services/EngineServices.h"
#include "services/FailureLog.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/QtScheduler.h"
#include "services/Suggestions.h"
#include "services/Updates.h"
#include "services/Watching.h"
#include "services/WorkQueue.h"
#include "shell/Application.h"
#include "shell/AppServices.h"
#include "shell/DesktopFacilities.h"
#include "shell/LaunchSequence.h"
#include "shell/OnboardingWindowHost.h"
#include "shell/QuickWindowHost.h"
#include "shell/SingleInstance.h"
#include "shell/SystemTrayItem.h"
#include "storage/Database.h"
#include "storage/Settings.h"
#include "text/Embedder.h"

int main(int argc, char* argv[]) {
    // Another process of the user (a document reader that a hostile file took over, say) can
    // neither attach to this one nor read its memory or environment, which may hold a key.
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    // First of all, so that a crash anywhere after this leaves a report.
    qv::CrashReporter::install();
    qv::setApplicationIdentity();
    QApplication app(argc, argv);
    qv::sendFailuresToAppLog();
    qv::CrashReporter::installExceptionHandler();
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvantel"));
    // The installed icon when there is one; run from the checkout, the one built in.
    QApplication::setWindowIcon(QIcon::fromTheme(
        QStringLiteral("quorvantel"), QIcon(QStringLiteral(":/quorvantel/icons/quorvantel.svg"))));
    // The application keeps watching with its window closed; it ends from the tray's menu.
    QApplication::setQuitOnLastWindowClosed(false);

    qv::SingleInstance instance(qv::SingleInstance::defaultSocketPath());
    if (!instance.claim()) return 0;

    qv::EngineServices services;
    try {
        services = qv::EngineServices::open(
            qv::Embedder::english(qv::Embedder::standardDataFolders()),
            std::make_shared<qv::LibsecretSecretStore>(), std::make_shared<qv::SystemClock>());
    } catch (const qv::DBError& error) {
        // Nothing was changed: the history stays for a launch that can open it.
        qCCritical(qv::appLog, "Quorvantel cannot start: %s", error.what());
        QMessageBox::critical(nullptr, QStringLiteral("Wendix"),
                              QStringLiteral("Wendix can't start because it couldn't open its "
                                             "filing history: %1")
                                  .arg(QString::fromStdString(error.message())));
        return 1;
    }
    if (services.startupProblem) {
        QMessageBox::warning(nullptr, QStringLiteral("Wendix"),
                             QString::fromStdString(*services.startupProblem));
    }
    const std::shared_ptr<qv::Settings> settings = services.settings;
    qv::Preferences preferences(settings);

    qv::Updates updates(preferences, QCoreApplication::applicationVersion());
    qv::Updates::setShared(&updates);
    qv::ThumbnailMaker::setShared(std::make_shared<qv::ConfinedThumbnailMaker>());

    qv::QtScheduler scheduler;
    QQmlApplicationEngine engine;
    qv::registerAppModule(engine);
    qv::AppController* controller = nullptr;
    qv::Watching* watching = nullptr;
    // What the windows are given; made once the services are (before any window shows).
    qv::AppServices* viewServices = nullptr;
    qv::QuickWindowHost window(
        [&engine, &viewServices] {
            return qv::createWindow(engine, qv::mainWindowUrl, *viewServices);
        },
        preferences);
    qv::OnboardingWindowHost onboarding([&engine, &viewServices] {
        return qv::createWindow(engine, qv::onboardingWindowUrl, *viewServices);
    });
    qv::SystemTrayItem tray(QString::fromLatin1(qv::BrandMarks::resourcePath),
                            {[&controller] { controller->presentMainWindow(); },
                             [&watching] { watching->toggleWatching(); },
                             [&updates] { updates.checkForUpdates(); },
                             [] { QCoreApplication::quit(); }});
    qv::GioTrash trash;
    qv::DialogFilePicker picker;
    qv::MountInfoDriveMonitor drives;
    qv::LauncherBadge badge;
    qv::FileManagerViewer viewer;

    // The services, over one serial work queue whose results arrive on the main thread.
    QObject workResults;
    auto work = std::make_unique<qv::WorkQueue>(workResults);
    const qv::UserFolders userFolders = qv::UserFolders::current();
    const qv::PlatformLayout layout = qv::PlatformLayout::current();
    qv::FolderIndex folderIndex(services, preferences,
                                {userFolders, scheduler, qv::MountTable::system(), layout, drives},
                                *work);
    qv::Watching downloadsWatching(preferences, userFolders, picker);
    watching = &downloadsWatching;
    qv::CaptureQueue captureQueue(
        preferences, {userFolders.inbox, services.clock, services.mover, window, trash, picker});
    qv::Suggestions suggestions({services.engine, services.clock, userFolders, layout, scheduler,
                                 qv::MountTable::system(), picker,
                                 [&scheduler]() -> std::unique_ptr<qv::FolderNameQuery> {
                                     return qv::TrackerFolderQuery::connectToFileIndex(scheduler);
                                 }},
                                preferences, folderIndex, downloadsWatching, captureQueue, *work);
    qv::Filing filing(services, preferences, {userFolders, scheduler, trash, &viewer}, folderIndex,
                      downloadsWatching, captureQueue, suggestions, *work);
    qv::AppController appController(std::move(services), preferences, userFolders,
                                    qv::Desktop{window, onboarding, tray, trash, picker, &viewer},
                                    folderIndex, downloadsWatching, captureQueue, suggestions,
                                    filing, *work);
    controller = &appController;
    qv::AppServices appServices(appController, preferences, folderIndex, downloadsWatching,
                                captureQueue, suggestions, filing);
    viewServices = &appServices;
    QObject::connect(&instance, &qv::SingleInstance::showRequested, &appController,
                     [&appController] { appController.reopen(); });

    // A newer version, and the outcome of a check the user asked for, are told from the tray.
    QObject::connect(&updates, &qv::Updates::checkFinished, &updates, [&updates, &tray] {
        if (updates.outcome() == qv::Updates::Outcome::available) {
            tray.notify(QStringLiteral("Update available"), updates.outcomeText(),
                        [&updates] { updates.openDownloadPage(); });
        } else if (updates.lastCheckByUser()) {
            tray.notify(QStringLiteral("Wendix"), updates.outcomeText(), {});
        }
    });
    updates.start();

    qv::runLaunchSequence(appController, captureQueue, badge);
    qv::CrashUploader::askAboutPendingReportsAfterDelay(engine, *settings);
    const int code = QApplication::exec();
    // The worker joins before anything its jobs use goes away.
    work.reset();
    return code;
}

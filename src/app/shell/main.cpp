// The entry point and the one place where the application's services are built and connected.

#include <QApplication>
#include <QIcon>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

#include "controller/AppController.h"
#include "controller/EngineServices.h"
#include "controller/QtScheduler.h"
#include "controller/UserFolders.h"
#include "crash/CrashReportPrompt.h"
#include "crash/CrashReporter.h"
#include "design/DesignModule.h"
#include "places/PlatformLayout.h"
#include "platform/Mounts.h"
#include "platform/SecretStoreLibsecret.h"
#include "platform/TrackerFolderQuery.h"
#include "text/Embedder.h"
#include "shell/Application.h"
#include "shell/DesktopFacilities.h"
#include "shell/LaunchSequence.h"
#include "shell/QuickWindowHost.h"
#include "shell/SingleInstance.h"
#include "shell/SystemTrayItem.h"
#include "storage/Database.h"

int main(int argc, char* argv[]) {
    // First of all, so that a crash anywhere after this leaves a report.
    qv::CrashReporter::install();
    qv::setApplicationIdentity();
    QApplication app(argc, argv);
    qv::CrashReporter::installExceptionHandler();
    QGuiApplication::setDesktopFileName(QStringLiteral("quorvantel"));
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
        std::fprintf(stderr, "Quorvantel cannot start: %s\n", error.what());
        return 1;
    }

    qv::QtScheduler scheduler;
    QQmlApplicationEngine engine;
    qv::registerDesignModule(engine);
    qv::AppController* controller = nullptr;
    qv::QuickWindowHost window([&engine, &controller]() -> QQuickWindow* {
        if (!qv::loadMainWindow(engine, controller)) return nullptr;
        return qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    });
    qv::SystemTrayItem tray(QIcon::fromTheme(QStringLiteral("folder-download")),
                            {[&window] { window.present(true); },
                             [&controller] { controller->toggleWatching(); },
                             [] { QCoreApplication::quit(); }});
    qv::GioTrash trash;
    qv::DialogFilePicker picker;
    qv::MountInfoDriveMonitor drives;
    qv::LauncherBadge badge;

    qv::ControllerEnvironment environment{
        qv::UserFolders::current(),
        scheduler,
        qv::MountTable::system(),
        qv::PlatformLayout::current(),
        [&scheduler]() -> std::unique_ptr<qv::FolderNameQuery> {
            return qv::TrackerFolderQuery::connectToFileIndex(scheduler);
        }};
    qv::AppController appController(std::move(services), std::move(environment),
                                    qv::Desktop{window, tray, trash, picker, drives});
    controller = &appController;
    QObject::connect(&instance, &qv::SingleInstance::showRequested, &appController,
                     [&window] { window.present(true); });

    qv::runLaunchSequence(appController, window, badge);
    qv::CrashUploader::askAboutPendingReportsAfterDelay(engine, appController.settings());
    return QApplication::exec();
}

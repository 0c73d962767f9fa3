// The entry point and the one place where the application's services are built and connected.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "crash/CrashReportPrompt.h"
#include "crash/CrashReporter.h"
#include "shell/Application.h"
#include "storage/Settings.h"

int main(int argc, char* argv[]) {
    // First of all, so that a crash anywhere after this leaves a report.
    qv::CrashReporter::install();
    qv::setApplicationIdentity();
    QGuiApplication app(argc, argv);
    qv::CrashReporter::installExceptionHandler();

    qv::Settings settings(qv::Settings::defaultSettingsPath());
    QQmlApplicationEngine engine;
    if (!qv::loadMainWindow(engine)) return 1;
    qv::CrashUploader::askAboutPendingReportsAfterDelay(engine, settings);
    return QGuiApplication::exec();
}

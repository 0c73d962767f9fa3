/*
 * Launches the application's binary as a child process and lets a test kill it, read its standard
 * error and judge its start-up from outside. The constructor settles the environment and the
 * optional change of user before starting, since QProcess takes these up only at the start.
 * Start-up is detected by polling the settings file until it holds the expected index format.
 */
#include "ApplicationProcess.h"

#include <grp.h>
#include <unistd.h>

#include "ControllerHarness.h"
#include "controller/AppController.h"
#include "storage/Settings.h"

namespace qv::TestSupport {

ApplicationProcess::ApplicationProcess(const Options& options) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [name, value] : options.environment) {
        if (value) {
            environment.insert(QString::fromStdString(name), QString::fromStdString(*value));
        } else {
            environment.remove(QString::fromStdString(name));
        }
    }
    process_.setProcessEnvironment(environment);
    if (const std::optional<uid_t> user = options.user) {
        // Runs in the child before the program is loaded. The user changes last, because an
        // ordinary user may no longer change groups.
        process_.setChildProcessModifier([user = *user] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0)
                ::_exit(127);
        });
    }
    process_.setProgram(QStringLiteral(QV_APP_BINARY));
    process_.start();
    process_.waitForStarted();
}

ApplicationProcess::~ApplicationProcess() {
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished();
    }
}

void ApplicationProcess::killAbruptly() {
    process_.kill();
    process_.waitForFinished();
}

Settings applicationSettings() {
    return Settings(Settings::defaultSettingsPath());
}

bool applicationStartedUp() {
    return waitUntil([] {
        return applicationSettings().get(Settings::indexFormat) == AppController::indexFormat;
    });
}

const QString& ApplicationProcess::errors() {
    // Reading drains the process's buffer, so the text is accumulated across calls.
    errors_ += QString::fromUtf8(process_.readAllStandardError());
    return errors_;
}

}  // namespace qv::TestSupport

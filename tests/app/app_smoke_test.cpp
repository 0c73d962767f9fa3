// Starts the real main window over a real controller offscreen, lets it draw, and quits through
// the event loop as a user would; fails on any warning Qt or QML reports while doing so.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <memory>
#include <mutex>

#include "ControllerHarness.h"
#include "shell/Application.h"

namespace {

std::mutex messagesMutex;
QStringList reportedMessages;

void recordMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    std::lock_guard lock(messagesMutex);
    reportedMessages.append(message);
}

TEST(AppSmoke, MainWindowLoadsShowsAndQuitsWithoutWarnings) {
    qv::TestSupport::ControllerHarness harness;
    harness.start();
    qInstallMessageHandler(recordMessage);

    int exitCode = -1;
    {
        QQmlApplicationEngine engine;
        qv::registerAppModule(engine);
        std::unique_ptr<QQuickWindow> window(
            qv::createWindow(engine, qv::mainWindowUrl, harness.services()));
        ASSERT_NE(window, nullptr);
        window->show();
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->title(), QStringLiteral("Wendix"));

        // Let the window render a few frames, then quit through the event loop as a user would.
        QTimer::singleShot(300, qApp, [] { QCoreApplication::quit(); });
        exitCode = QGuiApplication::exec();
    }
    qInstallMessageHandler(nullptr);

    EXPECT_EQ(exitCode, 0);
    std::lock_guard lock(messagesMutex);
    EXPECT_TRUE(reportedMessages.isEmpty()) << reportedMessages.join('\n').toStdString();
}

}  // namespace

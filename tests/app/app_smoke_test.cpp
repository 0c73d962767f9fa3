// Starts the real QML root offscreen and fails on any warning Qt or QML reports while doing so.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <mutex>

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
    qv::setApplicationIdentity();
    int argc = 1;
    char name[] = "app_smoke_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    qInstallMessageHandler(recordMessage);

    int exitCode = -1;
    {
        QQmlApplicationEngine engine;
        ASSERT_TRUE(qv::loadMainWindow(engine));
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->title(), QStringLiteral("Quorvantel"));

        // Let the window render a few frames, then quit through the event loop as a user would.
        QTimer::singleShot(300, &app, [] { QCoreApplication::quit(); });
        exitCode = QGuiApplication::exec();
    }
    qInstallMessageHandler(nullptr);

    EXPECT_EQ(exitCode, 0);
    std::lock_guard lock(messagesMutex);
    EXPECT_TRUE(reportedMessages.isEmpty()) << reportedMessages.join('\n').toStdString();
}

}  // namespace

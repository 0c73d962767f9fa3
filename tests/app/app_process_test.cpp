// The real application as separate processes over a temporary home: an abrupt end (SIGKILL, as a
// crash would end it) with files waiting, and one instance per user.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

#include "ControllerHarness.h"
#include "core/features_fixtures.h"
#include "shell/SingleInstance.h"
#include "storage/Settings.h"

namespace qv::TestSupport {
namespace {

// The application, started over the environment of this process (which points into the test's
// home), without a session bus or display so nothing outside the home is touched.
class Application {
public:
    Application() {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process_.setProcessEnvironment(environment);
        process_.setProgram(QStringLiteral(QV_APP_BINARY));
        process_.start();
        process_.waitForStarted();
    }
    ~Application() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    // Ends the process as a crash would: no quit, no clean-up.
    void killAbruptly() {
        process_.kill();
        process_.waitForFinished();
    }
    bool running() const { return process_.state() == QProcess::Running; }
    QProcess& process() { return process_; }

private:
    QProcess process_;
};

// The settings file the application writes, read afresh at each question.
Settings applicationSettings() {
    return Settings(Settings::defaultSettingsPath());
}

bool startedUp() {
    // The last step of start-up stores the index format.
    return waitUntil([] { return applicationSettings().get(Settings::indexFormat) == AppController::indexFormat; });
}

TEST(AppProcess, FilesWaitingWhenTheApplicationIsKilledAreThereAfterARestart) {
    ControllerHarness h;
    std::vector<std::string> waiting;
    {
        Application app;
        ASSERT_TRUE(startedUp());
        for (const char* name : {"first.pdf", "second.pdf", "third.pdf"}) {
            waiting.push_back(h.home.file(std::string("home/Downloads/") + name,
                                          pdfWithPages({{std::string("Document ") + name}})));
            ASSERT_TRUE(waitUntil([&] {
                return applicationSettings().get(Settings::pendingQueuePaths).size() == waiting.size();
            }));
        }
        app.killAbruptly();
        ASSERT_FALSE(app.running());
    }
    AppController& c = h.start();
    std::vector<std::string> restored = c.queue();
    std::sort(restored.begin(), restored.end());
    std::sort(waiting.begin(), waiting.end());
    EXPECT_EQ(restored, waiting);
}

TEST(AppProcess, ASecondLaunchLeavesOneInstanceAndALockOfAKilledOneIsTakenOver) {
    TemporaryHome home;
    Application first;
    ASSERT_TRUE(startedUp());
    {
        Application second;
        ASSERT_TRUE(second.process().waitForFinished(15000));
        EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process().exitCode(), 0);
    }
    EXPECT_TRUE(first.running());

    first.killAbruptly();
    Application third;
    spin(std::chrono::milliseconds(1500));
    EXPECT_TRUE(third.running());
}

TEST(SingleInstance, TheSecondClaimFailsAndAsksTheFirstToShowItsWindow) {
    TemporaryHome home;
    const QString socket = SingleInstance::defaultSocketPath();
    EXPECT_TRUE(socket.startsWith(QString::fromStdString(home.path("run"))));
    SingleInstance first(socket);
    ASSERT_TRUE(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    SingleInstance second(socket);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));
}

}  // namespace
}  // namespace qv::TestSupport

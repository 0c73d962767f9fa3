// The real application as separate processes over a temporary home: an abrupt end (SIGKILL, as a
// crash would end it) with files waiting, the end a logout asks for (SIGTERM), and one instance
// per user.

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ControllerHarness.h"
#include "core/ScopedEnvironment.h"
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
    h.start();
    std::vector<std::string> restored = h.captureQueue().files();
    std::sort(restored.begin(), restored.end());
    std::sort(waiting.begin(), waiting.end());
    EXPECT_EQ(restored, waiting);
}

TEST(AppProcess, ALogoutOrKillEndsItAsAQuitDoesAndTheNextLaunchStarts) {
    TemporaryHome home;
    {
        Application app;
        ASSERT_TRUE(startedUp());
        app.process().terminate();
        ASSERT_TRUE(app.process().waitForFinished(30000));
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.process().exitCode(), 0);
    }
    // The instance lock went with it: the next launch is the one instance, not a second one.
    Application next;
    spin(std::chrono::milliseconds(1500));
    EXPECT_TRUE(next.running());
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

// The first claim at `socket` succeeds; a second fails and asks the first to show its window.
void expectOneInstance(const QString& socket) {
    SingleInstance first(socket);
    ASSERT_TRUE(first.claim());
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    SingleInstance second(socket);
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));
}

TEST(SingleInstance, TheSecondClaimFailsAndAsksTheFirstToShowItsWindow) {
    TemporaryHome home;
    const QString socket = SingleInstance::defaultSocketPath();
    EXPECT_TRUE(socket.startsWith(QString::fromStdString(home.path("run"))));
    expectOneInstance(socket);
}

// Without a runtime folder, the lock and the socket live in a private folder of the user's own,
// not in the shared temporary folder; a lock file left empty, or by another user, is taken over.
TEST(SingleInstance, WithoutARuntimeFolderAPrivateFolderOfTheUserHoldsTheLock) {
    TemporaryHome home;
    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", nullptr);
    const QString socket = SingleInstance::defaultSocketPath();
    const QString folder = QString::fromStdString(home.path("home/.cache/Quorvantel/instance"));
    EXPECT_EQ(socket, folder + QStringLiteral("/quorvantel.socket"));
    struct stat info {};
    ASSERT_EQ(::lstat(folder.toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700U);
    EXPECT_EQ(info.st_uid, ::geteuid());

    const std::string lock = (socket + QStringLiteral(".lock")).toStdString();
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "a lock file of another user" : "an empty lock file");
        if (foreign && ::geteuid() != 0) continue;  // only root can give a file away
        TempTree::writeFile(lock, "");
        if (foreign) {
            ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
        }
        expectOneInstance(socket);
    }
}

TEST(SingleInstance, AFolderOfAnotherUserOrOpenToOthersIsRefused) {
    TemporaryHome home;
    const auto folder = [&](const std::string& name, mode_t mode) {
        const std::string path = home.folder(name);
        ::chmod(path.c_str(), mode);
        return QString::fromStdString(path);
    };
    const QString own = folder("own", 0700);
    EXPECT_EQ(SingleInstance::privateFolder(own, false), own);
    EXPECT_FALSE(SingleInstance::privateFolder(folder("open", 0755), false));
    EXPECT_FALSE(SingleInstance::privateFolder(folder("group", 0770), false));
    const std::string link = home.path("link");
    std::filesystem::create_symlink(own.toStdString(), link);
    EXPECT_FALSE(SingleInstance::privateFolder(QString::fromStdString(link), false));
    EXPECT_FALSE(SingleInstance::privateFolder(QStringLiteral("relative"), true));
    if (::geteuid() == 0) {
        const QString theirs = folder("theirs", 0700);
        ASSERT_EQ(::chown(theirs.toLocal8Bit().constData(), 65534, 65534), 0);
        EXPECT_FALSE(SingleInstance::privateFolder(theirs, false));
        EXPECT_FALSE(SingleInstance::privateFolder(theirs, true));
    }

    // A runtime folder open to others is passed over for the user's own private folder; when
    // that is open to others too, there is no place for the lock and every launch runs.
    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", folder("home/run", 0755).toStdString());
    EXPECT_EQ(SingleInstance::defaultSocketPath(),
              QString::fromStdString(home.path("home/.cache/Quorvantel/instance/quorvantel.socket")));
    ::chmod(home.path("home/.cache/Quorvantel/instance").c_str(), 0755);
    EXPECT_TRUE(SingleInstance::defaultSocketPath().isEmpty());
    SingleInstance unguarded{QString()};
    EXPECT_TRUE(unguarded.claim());
}

}  // namespace
}  // namespace qv::TestSupport

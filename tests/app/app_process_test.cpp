// The real application as separate processes over a temporary home: an abrupt end (SIGKILL, as a
// crash would end it) with files waiting, the end a logout asks for (SIGTERM), and one instance
// per home.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "ApplicationProcess.h"
#include "ControllerHarness.h"
#include "core/ScopedEnvironment.h"
#include "core/Unprivileged.h"
#include "core/features_fixtures.h"
#include "shell/SingleInstance.h"
#include "storage/Settings.h"

namespace qv::TestSupport {
namespace {

TEST(AppProcess, FilesWaitingWhenTheApplicationIsKilledAreThereAfterARestart) {
    ControllerHarness h;
    std::vector<std::string> waiting;
    {
        ApplicationProcess app;
        ASSERT_TRUE(applicationStartedUp());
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
        ApplicationProcess app;
        ASSERT_TRUE(applicationStartedUp());
        app.process().terminate();
        ASSERT_TRUE(app.process().waitForFinished(30000));
        EXPECT_EQ(app.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.process().exitCode(), 0);
    }
    // The instance lock went with it: the next launch is the one instance, not a second one.
    ApplicationProcess next;
    spin(std::chrono::milliseconds(1500));
    EXPECT_TRUE(next.running());
}

TEST(AppProcess, ASecondLaunchLeavesOneInstanceAndALockOfAKilledOneIsTakenOver) {
    TemporaryHome home;
    ApplicationProcess first;
    ASSERT_TRUE(applicationStartedUp());
    {
        ApplicationProcess second;
        ASSERT_TRUE(second.process().waitForFinished(15000));
        EXPECT_EQ(second.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process().exitCode(), 0);
    }
    EXPECT_TRUE(first.running());

    first.killAbruptly();
    ApplicationProcess third;
    spin(std::chrono::milliseconds(1500));
    EXPECT_TRUE(third.running());
}

// The first claim of the lock at `lock` succeeds; a second one finds it held and asks the first,
// at `socket`, to show its window.
void expectOneInstance(const QString& lock, const QString& socket) {
    SingleInstance first(lock, socket);
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    SingleInstance second(lock, socket);
    EXPECT_EQ(second.claim(), SingleInstance::Claim::shown);
    EXPECT_TRUE(waitUntil([&] { return shown.count() == 1; }));
}

TEST(SingleInstance, TheSecondClaimFailsAndAsksTheFirstToShowItsWindow) {
    TemporaryHome home;
    const QString socket = SingleInstance::defaultSocketPath();
    EXPECT_TRUE(socket.startsWith(QString::fromStdString(home.path("run"))));
    expectOneInstance(SingleInstance::defaultLockPath(), socket);
}

// The lock lies beside the history whatever the session's variables say: a launch without a
// runtime folder, or with one open to others, meets the same lock as one with it.
TEST(SingleInstance, TheLockLiesBesideTheHistoryWhateverTheSession) {
    TemporaryHome home;
    const QString lock = QString::fromStdString(
        home.path("home/.local/share/Quorvantel/instance.lock"));
    EXPECT_EQ(SingleInstance::defaultLockPath(), lock);
    SingleInstance first(lock, SingleInstance::defaultSocketPath());
    ASSERT_EQ(first.claim(), SingleInstance::Claim::first);

    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(SingleInstance::defaultLockPath(), lock);
    // No socket to ask the first one by: it runs all the same, and this launch says so.
    SingleInstance unreachable(SingleInstance::defaultLockPath(), QString());
    EXPECT_EQ(unreachable.claim(), SingleInstance::Claim::unreached);
}

// Without a runtime folder, the socket lives in a private folder of the user's own, not in the
// shared temporary folder; a lock file left empty, or by another user, is taken over.
TEST(SingleInstance, WithoutARuntimeFolderAPrivateFolderOfTheUserHoldsTheSocket) {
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

    const std::string lock = SingleInstance::defaultLockPath().toStdString();
    for (const bool foreign : {false, true}) {
        SCOPED_TRACE(foreign ? "a lock file of another user" : "an empty lock file");
        if (foreign && ::geteuid() != 0) continue;  // only root can give a file away
        TempTree::writeFile(lock, "");
        if (foreign) {
            ASSERT_EQ(::chown(lock.c_str(), 65534, 65534), 0);
        }
        expectOneInstance(QString::fromStdString(lock), socket);
    }
}

TEST(SingleInstance, AFolderOfAnotherUserOrOpenToOthersIsRefusedForTheSocket) {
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
    // that is open to others too, there is no place for the socket.
    ScopedEnvironment environment;
    environment.set("XDG_RUNTIME_DIR", folder("home/run", 0755).toStdString());
    EXPECT_EQ(SingleInstance::defaultSocketPath(),
              QString::fromStdString(home.path("home/.cache/Quorvantel/instance/quorvantel.socket")));
    ::chmod(home.path("home/.cache/Quorvantel/instance").c_str(), 0755);
    EXPECT_TRUE(SingleInstance::defaultSocketPath().isEmpty());
}

// A lock that cannot be taken stops the launch, with what is in its way.
TEST(SingleInstance, ALockThatCannotBeTakenBlocksTheLaunchWithWhatIsInTheWay) {
    TemporaryHome home;
    const std::string data = home.path("home/.local/share/Quorvantel");
    const QString lock = QString::fromStdString(data + "/instance.lock");
    std::filesystem::create_directories(data + "/instance.lock");
    {
        SingleInstance blocked(lock, SingleInstance::defaultSocketPath());
        EXPECT_EQ(blocked.claim(), SingleInstance::Claim::blocked);
        EXPECT_EQ(blocked.blocker(),
                  (PathAccess::Finding{PathAccess::Blocker::notAFile, data + "/instance.lock", {}}));
        EXPECT_FALSE(blocked.failure().isEmpty());
    }
    std::filesystem::remove(data + "/instance.lock");

    // The data folder of another user (root, after a start with sudo).
    ::chmod(home.root().c_str(), 0755);
    std::filesystem::permissions(data, std::filesystem::perms::owner_all |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_read |
                                           std::filesystem::perms::others_exec);
    for (const std::string& mine : {home.path("home"), home.path("home/.local"),
                                    home.path("home/.local/share")})
        ASSERT_EQ(::chown(mine.c_str(), 65534, 65534), 0);
    runUnprivileged([&] {
        SingleInstance blocked(lock, QString());
        EXPECT_EQ(blocked.claim(), SingleInstance::Claim::blocked);
        EXPECT_EQ(blocked.blocker(),
                  (PathAccess::Finding{PathAccess::Blocker::othersItem, data, "root"}));
    });
}

}  // namespace
}  // namespace qv::TestSupport

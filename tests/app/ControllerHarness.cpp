/*
 * Builds, drives and tears down the application's composition over a temporary home, within one Qt
 * application object that gtest sets up before the tests. Results arrive through the event loop,
 * so waiting here means processing events on the calling thread until a condition holds or time
 * runs out. The fakes and seams are members of the harness and are handed over in `make`; the
 * accessors into the composition need that call first.
 */
#include "ControllerHarness.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QThread>

#include <thread>

#include "fakes/FakeSecretStore.h"
#include "services/FailureLog.h"

namespace qv::TestSupport {
namespace {

// One application object for the whole test program.
class QtApplication final : public ::testing::Environment {
public:
    void SetUp() override {
        // Static, because QGuiApplication keeps references to argc and argv for as long as it
        // lives.
        static int argc = 1;
        static char name[] = "quorvantel-test";
        static char* argv[] = {name, nullptr};
        application_ = std::make_unique<QGuiApplication>(argc, argv);
        sendFailuresToAppLog();
    }
    void TearDown() override { application_.reset(); }

private:
    std::unique_ptr<QGuiApplication> application_;
};

// Initialised before main runs, so the environment is registered before the tests start; gtest
// takes ownership of the object.
[[maybe_unused]] ::testing::Environment* const registered =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

}  // namespace

bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        // The deadline is looked at only after the condition failed. A condition that already
        // holds succeeds even with a zero timeout, and one that comes true during the last round
        // of events still counts.
        if (std::chrono::steady_clock::now() > deadline) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Yields the processor between rounds, since processEvents returns at once when nothing is
        // pending.
        QThread::msleep(2);
    }
    return true;
}

void spin(std::chrono::milliseconds duration) {
    const auto until = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < until) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

void applicationBecomesActive() {
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
}

std::optional<IndexedFolder> findFolder(FolderList folders, const std::string& id) {
    for (const IndexedFolder& folder : folders) {
        if (folder.id == id) return folder;
    }
    return std::nullopt;
}

WorkBlock::WorkBlock(WorkQueue& work) {
    work.post([this] {
        while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
}

ControllerHarness::ControllerHarness()
    : clock(std::make_shared<FixedClock>(std::chrono::system_clock::now())),
      layout(PlatformLayout::forLinux("tester")),
      trash(home.folder("trash-can")),
      embedder(std::make_shared<Embedder>()) {
    // Drives of this test live below the temporary folder, so they can come and go.
    layout.volumeRoots = {home.folder("media/tester")};
}

ControllerHarness::~ControllerHarness() {
    drop();
}

AppController& ControllerHarness::make() {
    // The old composition goes before the new services open; assigning over it would keep both
    // alive on the same home for a while.
    drop();
    auto system = std::make_unique<FakeAppearanceSource>(systemDark);
    // Kept before the move below gives ownership away, so that turnSystemDark can still reach the
    // source.
    system_ = system.get();
    app_ = std::make_unique<AppComposition>(
        EngineServices::open(embedder, std::make_shared<FakeSecretStore>(), clock, files,
                             filingSettleTime),
        AppComposition::Environment{
            home.folders(), layout, scheduler, mounts, drives,
            Desktop{window, onboardingHost ? *onboardingHost : onboarding, tray, trash, picker,
                    &viewer},
            connectFileIndex, thumbnails, std::move(system)});
    return app_->controller();
}

bool ControllerHarness::turnSystemDark(bool dark) {
    // Remembered as well, so that a later `make` starts in the same mode.
    systemDark = dark;
    system_->setDark(dark);
    return waitUntil([&] { return appearance().systemIsDark() == dark; });
}

AppController& ControllerHarness::start() {
    make();
    app_->controller().bootstrap();
    return app_->controller();
}

void ControllerHarness::drop() {
    // As the application ends (see AppComposition).
    app_.reset();
}

bool ControllerHarness::settle(std::chrono::milliseconds timeout) {
    return waitUntil([this] { return controller().isSettled(); }, timeout);
}

}  // namespace qv::TestSupport

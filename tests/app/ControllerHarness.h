#pragma once
// The controller as the application runs it, over a temporary home folder: the environment
// (HOME and the XDG folders) points into it, the engine services are the real ones (settings file,
// SQLite database, watchers), and only the desktop facilities, the scheduler and the mount table
// are fakes. A Qt application object exists for the whole test program.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "DesktopFakes.h"
#include "TemporaryHome.h"
#include "controller/AppController.h"
#include "fakes/FakeMountTable.h"
#include "fakes/FixedClock.h"
#include "fakes/ManualScheduler.h"
#include "platform/FileSystem.h"
#include "platform/Mounts.h"
#include "services/EngineServices.h"
#include "services/WorkQueue.h"
#include "shell/AppComposition.h"

namespace qv::TestSupport {

// Runs the event loop until `condition` holds; false when `timeout` passed first.
bool waitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20));

// Runs the event loop for `duration`.
void spin(std::chrono::milliseconds duration);

// The user comes back to the application: it announces it became the active application, as it
// does when its window is activated.
void applicationBecomesActive();

// The folder with the id among `folders`, or none.
std::optional<IndexedFolder> findFolder(FolderList folders, const std::string& id);

// Keeps the work queue busy until released (at the latest when it goes away), so that work asked
// for meanwhile waits behind it: a test can change the disk, or ask for more, between asking for
// a job and its start.
class WorkBlock {
public:
    explicit WorkBlock(WorkQueue& work);
    ~WorkBlock() { release(); }
    WorkBlock(const WorkBlock&) = delete;
    WorkBlock& operator=(const WorkBlock&) = delete;
    void release() { released_ = true; }

private:
    std::atomic<bool> released_{false};
};

// The application's services as it composes them (AppComposition), over the temporary home, the
// engine's real parts and the fakes below; the seams a test sets take effect at the next `make`.
class ControllerHarness {
public:
    ControllerHarness();
    ~ControllerHarness();

    // Builds the controller (engine services opened afresh), without starting it.
    AppController& make();
    // `make` and `bootstrap`.
    AppController& start();
    // Destroys the controller without anything a quit would do, as a crash would leave it.
    void drop();
    // Runs the event loop until no work of the controller is pending and every result arrived;
    // false when `timeout` passed first. The deadline is generous: shrinking and unpacking run real
    // work that a machine busy with a parallel build makes many times slower.
    bool settle(std::chrono::milliseconds timeout = std::chrono::seconds(90));

    AppController& controller() { return app_->controller(); }
    FolderIndex& index() { return app_->index(); }
    // The settings table under the controller's preferences, for a test that stores what another
    // program (or an earlier version) would have: written here, nothing is announced.
    Settings& table() { return *app_->engine().settings; }
    Watching& watching() { return app_->watching(); }
    CaptureQueue& captureQueue() { return app_->captureQueue(); }
    Suggestions& suggestions() { return app_->suggestions(); }
    Filing& filing() { return app_->filing(); }
    Preferences& preferences() { return app_->preferences(); }
    Appearance& appearance() { return app_->appearance(); }
    Updates& updates() { return app_->updates(); }
    // The desktop turns dark or light; true once the appearance has read it (false when that took
    // too long).
    bool turnSystemDark(bool dark);
    // The engine services under the application's, as they were opened: the database's store and
    // the file mover.
    Store& store() { return *app_->engine().store; }
    FileMover& mover() { return *app_->engine().mover; }
    // The one serial work queue every service runs its slow work on.
    WorkQueue& work() { return app_->work(); }
    // What the windows are given: the controller and the services above.
    AppServices& services() { return app_->views(); }
    // Gives a view model each of the services above it takes, as the views do.
    template <typename Model>
    void serve(Model& model) {
        AppServices& given = services();
        if constexpr (requires { model.setController(given.controller()); })
            model.setController(given.controller());
        if constexpr (requires { model.setPreferences(given.preferences()); })
            model.setPreferences(given.preferences());
        if constexpr (requires { model.setAppearance(given.appearance()); })
            model.setAppearance(given.appearance());
        if constexpr (requires { model.setFolderIndex(given.folderIndex()); })
            model.setFolderIndex(given.folderIndex());
        if constexpr (requires { model.setWatching(given.watching()); })
            model.setWatching(given.watching());
        if constexpr (requires { model.setWatchingService(given.watching()); })
            model.setWatchingService(given.watching());
        if constexpr (requires { model.setCaptureQueue(given.captureQueue()); })
            model.setCaptureQueue(given.captureQueue());
        if constexpr (requires { model.setSuggestions(given.suggestions()); })
            model.setSuggestions(given.suggestions());
        if constexpr (requires { model.setFiling(given.filing()); })
            model.setFiling(given.filing());
        if constexpr (requires { model.setUpdates(given.updates()); })
            model.setUpdates(given.updates());
        if constexpr (requires { model.setThumbnails(given.thumbnails()); })
            model.setThumbnails(given.thumbnails());
    }

    TemporaryHome home;
    std::shared_ptr<FixedClock> clock;
    ManualScheduler scheduler;
    FakeMountTable mounts;
    PlatformLayout layout;
    FakeWindowHost window;
    FakeOnboardingHost onboarding;
    // When set before `make`, the controller is given this onboarding window in place of the fake.
    OnboardingHost* onboardingHost = nullptr;
    FakeTrayItem tray;
    FakeTrash trash;
    FakeFilePicker picker;
    FakeDriveMonitor drives;
    FakeFileViewer viewer;
    std::shared_ptr<const Embedder> embedder;
    // What the file mover moves items through; the machine's own unless a test sets another.
    std::shared_ptr<const FileSystem> files = FileSystem::local();
    // How long a document must have gone unwritten before the mover files it. Tests write their
    // documents just before filing them, so none unless a test sets one.
    std::chrono::milliseconds filingSettleTime = std::chrono::milliseconds::zero();
    // Called on the work queue at start-up; none by default.
    std::function<std::unique_ptr<FolderNameQuery>()> connectFileIndex;
    // What makes the Inbox's thumbnails; none by default.
    std::shared_ptr<const ThumbnailMaker> thumbnails;
    // Whether the desktop is in dark mode when the services are made (see `turnSystemDark`).
    bool systemDark = false;

private:
    std::unique_ptr<AppComposition> app_;
    FakeAppearanceSource* system_ = nullptr;
};

}  // namespace qv::TestSupport

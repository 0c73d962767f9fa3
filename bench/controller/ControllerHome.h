#pragma once
// A home folder for the controller benchmarks: a private temporary folder that HOME, the XDG
// folders and TMPDIR point into while the object lives, with Downloads in it and the
// application's word vectors (found before HOME moves), and controllers built over it as the
// application builds them, with fakes for the desktop. TMPDIR keeps a start's removal of leftover
// reading and unpacking folders to this home: in the shared temporary folder it would remove the
// folders of jobs other programs (tests run beside a benchmark) are running. Main thread; a Qt
// application object must exist.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "controller/AppController.h"
#include "DesktopFakes.h"
#include "services/CaptureQueue.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/QtScheduler.h"
#include "services/Suggestions.h"
#include "services/Watching.h"
#include "services/WorkQueue.h"
#include "storage/Store.h"

namespace qv::bench {

// Runs the event loop until `condition` holds.
void waitFor(const std::function<bool()>& condition);

// A controller with the services it is given, built as main() builds them; it ends as main() does:
// the worker joins first, then the controller and the services go.
class RunningApp {
public:
    ~RunningApp();

    AppController& controller() { return *controller_; }
    Preferences& preferences() { return *preferences_; }
    FolderIndex& index() { return *index_; }
    CaptureQueue& captureQueue() { return *queue_; }
    Suggestions& suggestions() { return *suggestions_; }
    Filing& filing() { return *filing_; }
    Store& store() { return *store_; }

private:
    friend class ControllerHome;
    std::shared_ptr<Store> store_;
    std::unique_ptr<QObject> workResults_ = std::make_unique<QObject>();
    std::unique_ptr<WorkQueue> work_ = std::make_unique<WorkQueue>(*workResults_);
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<FolderIndex> index_;
    std::unique_ptr<Watching> watching_;
    std::unique_ptr<CaptureQueue> queue_;
    std::unique_ptr<Suggestions> suggestions_;
    std::unique_ptr<Filing> filing_;
    std::unique_ptr<AppController> controller_;
};

class ControllerHome {
public:
    ControllerHome();
    ~ControllerHome();
    ControllerHome(const ControllerHome&) = delete;
    ControllerHome& operator=(const ControllerHome&) = delete;

    const UserFolders& folders() const { return folders_; }
    bool hasWordVectors() const { return wordVectors_.has_value(); }

    // A controller over this home (engine services opened afresh) with the services it is given,
    // not started; `clock` gives the time of filings and rankings.
    std::unique_ptr<RunningApp> make(
        std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

private:
    std::optional<std::string> wordVectors_;
    std::string root_;
    UserFolders folders_;
    QtScheduler scheduler_;
    TestSupport::FakeWindowHost window_;
    TestSupport::FakeOnboardingHost onboarding_;
    TestSupport::FakeTrayItem tray_;
    TestSupport::FakeTrash trash_;
    TestSupport::FakeFilePicker picker_;
    TestSupport::FakeDriveMonitor drives_;
};

// Makes a tree of 19,900 project folders in 100 department folders in the home's Documents,
// makes Documents the one place, reads it into the index as the application does and stores it;
// returns the number of indexed folders (20,001 with Documents itself).
std::size_t indexTwentyThousandFolders(ControllerHome& home);

}  // namespace qv::bench

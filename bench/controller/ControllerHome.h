#pragma once
// A home folder for the controller benchmarks: the tests' temporary home (TemporaryHome), with
// Documents in it and the application's word vectors (found before HOME moves), and the
// application's services composed over it as the application composes them (AppComposition),
// with fakes for the desktop. Main thread; a Qt application object must exist.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DesktopFakes.h"
#include "TemporaryHome.h"
#include "services/QtScheduler.h"
#include "shell/AppComposition.h"

namespace qv::bench {

// Runs the event loop until `condition` holds.
void waitFor(const std::function<bool()>& condition);

class ControllerHome {
public:
    ControllerHome();
    ~ControllerHome();
    ControllerHome(const ControllerHome&) = delete;
    ControllerHome& operator=(const ControllerHome&) = delete;

    const UserFolders& folders() const { return folders_; }
    bool hasWordVectors() const { return wordVectors_.has_value(); }

    // The application's services over this home (engine services opened afresh), not started;
    // `clock` gives the time of filings and rankings.
    std::unique_ptr<AppComposition> make(
        std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>());

private:
    std::optional<std::string> wordVectors_;
    TestSupport::TemporaryHome home_;
    std::optional<TestSupport::ScopedVariable> wordVectorsVariable_;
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

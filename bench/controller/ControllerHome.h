#pragma once
// A home folder for the controller benchmarks: a private temporary folder that HOME, the XDG
// folders and TMPDIR point into while the object lives, with Downloads in it and the
// application's word vectors (found before HOME moves), and the application's services composed
// over it as the application composes them (AppComposition), with fakes for the desktop. TMPDIR
// keeps a start's removal of leftover reading and unpacking folders to this home: in the shared
// temporary folder it would remove the folders of jobs other programs (tests run beside a
// benchmark) are running. Main thread; a Qt application object must exist.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "DesktopFakes.h"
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

#pragma once
// The application's services, made and connected in one place: the entry point, the controller
// tests and the controller benchmarks each make one of these, so they run the services as the
// application wires them. What differs between them is given in `Environment` (the user's folders,
// the platform's layout, the scheduler, the mount table, the drive monitor, the desktop's parts,
// the connection to the file index, the thumbnail maker, the desktop's dark mode) and in the
// engine services the caller opened (settings, database, mover, clock, secret store): the
// application gives the real ones, a test its fakes.
//
// Owns, made in this order: the appearance (which shows the tray item when it is chosen), the
// update checker, the object the work queue delivers its results to, the one serial work queue,
// the folder index, the watching, the capture queue, the suggestions, filing, the controller over
// them, the thumbnail maker the views draw with, and the handle the windows are given
// (AppServices). It holds the engine services for its whole life, and the preferences when the
// caller gave none.
//
// Ends in the reverse order, except that the work queue's worker joins first: a job still running
// uses the services and the engine, so none of them may go before it. What the worker handed over
// undelivered goes with the results object, after the services.
//
// What it is given by reference (the preferences when given, the scheduler, the mount table, the
// drive monitor and the desktop's parts) must outlive it. Starts nothing but the tray item:
// `controller().bootstrap()` (or the launch sequence) and `updates().start()` do.
//
// Threads: made, used and ended on the main thread; the services' own slow work runs on the work
// queue and on the shared pool, as each service's header says.

#include <functional>
#include <memory>

#include <QObject>

#include "controller/AppController.h"
#include "design/SystemAppearance.h"
#include "models/Appearance.h"
#include "models/ThumbnailMaker.h"
#include "models/Thumbnails.h"
#include "places/PlatformLayout.h"
#include "places/UserFolders.h"
#include "platform/FolderNameQuery.h"
#include "platform/Mounts.h"
#include "platform/Scheduler.h"
#include "services/CaptureQueue.h"
#include "services/Desktop.h"
#include "services/EngineServices.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/Suggestions.h"
#include "services/Updates.h"
#include "services/Watching.h"
#include "services/WorkQueue.h"
#include "shell/AppServices.h"

namespace qv {

class AppComposition {
public:
    // What the services are given of the machine they run on.
    struct Environment {
        UserFolders folders;
        PlatformLayout layout;
        // Runs on the main thread: the services' delays and debounces.
        Scheduler& scheduler;
        const MountTable& mounts;
        DriveMonitor& drives;
        Desktop desktop;
        // Connects to the desktop's file index, on the shared pool; null: there is none.
        std::function<std::unique_ptr<FolderNameQuery>()> connectFileIndex;
        // Makes the Inbox's document thumbnails; null: none (the pages show type icons).
        std::shared_ptr<const ThumbnailMaker> thumbnails = nullptr;
        // Where the desktop's dark mode is read; null: the desktop portal.
        std::unique_ptr<AppearanceSource> systemAppearance = nullptr;
    };

    // The services over `engine` and `preferences` (which must be over `engine.settings`): the
    // application makes its preferences before the services, because its main window keeps its
    // frame in them and is made first.
    AppComposition(EngineServices engine, Preferences& preferences, Environment environment);
    // The same over preferences of its own, made over `engine.settings`.
    AppComposition(EngineServices engine, Environment environment);
    // The worker joins, then the services go in the reverse order of their making.
    ~AppComposition();
    AppComposition(const AppComposition&) = delete;
    AppComposition& operator=(const AppComposition&) = delete;

    // The engine services as they were opened: settings, store, mover, clock, ...
    const EngineServices& engine() const { return engine_; }
    Preferences& preferences() { return preferences_; }
    // The live palette, the main window's frame and the tray item's presence.
    Appearance& appearance() { return appearance_; }
    // The update checker, not started.
    Updates& updates() { return updates_; }
    // The one serial work queue every service runs its slow work on.
    WorkQueue& work() { return *work_; }
    FolderIndex& index() { return index_; }
    Watching& watching() { return watching_; }
    CaptureQueue& captureQueue() { return queue_; }
    Suggestions& suggestions() { return suggestions_; }
    Filing& filing() { return filing_; }
    AppController& controller() { return controller_; }
    // What the windows are given: the controller and the services above.
    AppServices& views() { return views_; }

private:
    // Over `given`, else over preferences of its own.
    AppComposition(EngineServices engine, Preferences* given, Environment environment);

    const EngineServices engine_;
    const std::unique_ptr<Preferences> ownPreferences_;
    Preferences& preferences_;
    Appearance appearance_;
    Updates updates_;
    QObject workResults_;
    std::unique_ptr<WorkQueue> work_;
    FolderIndex index_;
    Watching watching_;
    CaptureQueue queue_;
    Suggestions suggestions_;
    Filing filing_;
    AppController controller_;
    Thumbnails thumbnails_;
    AppServices views_;
};

}  // namespace qv

#pragma once
// The application's life over its services: start-up in its order, onboarding, the main window,
// what the tray item tells, the hosted-model status and the two resets. The services it is given
// do the work: the folder index (services/FolderIndex.h), the watching
// (services/Watching.h), the capture queue (services/CaptureQueue.h), the suggestions
// (services/Suggestions.h) and filing (services/Filing.h). It connects them: what the watching
// catches joins the queue (and what its writers finish is looked at again), and the current file
// starts afresh whenever the queue says so; then it tells the tray and shows or hides the window.
// How the application looks, and whether the tray item is there, is the Appearance's
// (models/Appearance.h). It knows no QML: state is plain C++ with change signals; actions are
// plain methods.
//
// Its implementation is split by concern: AppController.cpp (construction, hosted status, the
// tray's state, the window that follows the current file), ControllerStartup.cpp,
// ControllerWindows.cpp and ControllerResets.cpp.
//
// Threads: every member is called on the main thread, the thread that made the controller. Slow
// work runs on the shared serial work queue (WorkQueue.h) and comes back as queued calls.

#include <QtQml/qqmlregistration.h>

#include <QObject>
#include <cstdint>
#include <functional>

#include "places/UserFolders.h"
#include "services/CaptureQueue.h"
#include "services/Desktop.h"
#include "services/EngineServices.h"
#include "services/Filing.h"
#include "services/FolderIndex.h"
#include "services/Preferences.h"
#include "services/SharedPool.h"
#include "services/Suggestions.h"
#include "services/Watching.h"
#include "services/WorkQueue.h"

namespace qv {

class AppController final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its controller at start-up.")

public:
    // The format of the stored index this build writes; an older one is read anew.
    static constexpr std::int64_t indexFormat = 2;

    // Builds the controller over the engine services, the preferences and the services, and tells
    // the tray item what it shows; starts nothing (see `bootstrap`). Those held by reference must
    // outlive it; `work` is stopped before it goes.
    AppController(EngineServices services, Preferences& preferences, UserFolders folders,
                  Desktop desktop, FolderIndex& index, Watching& watching, CaptureQueue& queue,
                  Suggestions& suggestions, Filing& filing, WorkQueue& work,
                  QObject* parent = nullptr);
    ~AppController() override;

    // --- Start-up (ControllerStartup.cpp) ---

    // At its first call only: finds the places, starts watching, restores the waiting files,
    // catches up on the inbox, loads the filing events and the folder index and brings the index
    // up to date. Never waits for the work it starts: the stored index loads on the work queue, so
    // the window can be shown before it is in, and a document waiting by then is ranked once it
    // is (`FolderIndex::indexLoaded`).
    void bootstrap();
    // Whether onboarding is to be shown; records onboarding as done when filings exist already.
    bool needsOnboarding();
    // True only when WENDIX_SHOW_ONBOARDING is exactly "1"; read at each call.
    static bool onboardingPreview();
    // Lists the Downloads folder once off the main thread (the listing is what a sandbox asks
    // consent for) and calls `done` on the main thread with whether it could be listed.
    void requestDownloadsAccess(std::function<void(bool)> done);

    // --- Published state (AppController.cpp) ---

    // True when no work of the application is waiting, running or undelivered: neither on the
    // work queue nor on the shared pool (zip counts, sorting the folder list, starting the place
    // watcher, connecting to the file index, starting the reading helper).
    bool isSettled() const {
        return work_.isIdle() && poolTasks_.idle() && index_.isSettled() &&
               suggestions_.isSettled() && filing_.isSettled();
    }

    // Reads on the work queue whether a hosted-model key is found, then publishes it.
    void refreshHostedStatus();
    bool hostedConfigured() const { return hostedConfigured_; }

    // --- Windows (ControllerWindows.cpp) ---

    // True from `presentOnboarding` until onboarding finishes.
    bool onboardingActive() const { return onboardingActive_; }
    // Shows the main window (made on first use) and gives it the focus. Asked for by the user, it
    // is not hidden when a filing's summary ends (see `syncFilingWindow`).
    void presentMainWindow();
    // Marks onboarding as running and shows its window (made when there is none) with the focus.
    void presentOnboarding();
    // Ends onboarding: records it as done (unless the preview switch is on), closes its window and
    // shows the main window. Also run when the user closes the onboarding window.
    void finishOnboarding();
    // Adds Documents and Desktop as local places (those not stored yet) and reads them into the
    // index. Nothing while onboarding shows: there the user chooses (see `startFromOnboarding`).
    void seedStartingPlaces();
    // Onboarding's "Start": adds the starting places, then finishes onboarding.
    void startFromOnboarding();
    // Someone asked for the application (a second launch): the onboarding window while onboarding
    // runs, else the main window.
    void reopen();

    // --- Resets (ControllerResets.cpp) ---

    // Forgets what filings taught: every folder's keywords, filing count and time and the learned
    // part of its profile (stored on the work queue after the steps asked for before, then
    // published), the guesses and filing words, the recent and pinned folders, declined keyword
    // proposals, the never-suggest list and the source rules; learning starts anew now. The
    // filing history stays. A database failure is reported through filing's status line.
    void forgetLearned();
    // Back to the day of installing: the whole database (on the work queue, after the steps asked
    // for before), every setting but outside configuration and the update checker's schedule,
    // the filing events, folder list, unplugged places and chosen place, the waiting files and
    // the Set-aside list (the files stay where they are), the last summary and crash reports.
    // Watching follows the defaults again (the settings' own followers, the appearance and the
    // tray item among them, follow the restored settings); the places are found and read anew and
    // onboarding shows. A database failure is reported through filing's status line.
    void startOver();

signals:
    void hostedStatusChanged();
    void onboardingActiveChanged();

private:
    // Runs `job()` on the shared pool, then `deliver(result)` on the main thread; counted by
    // `isSettled`.
    template <typename Job, typename Deliver>
    void runInBackground(Job job, Deliver deliver) {
        poolTasks_.run(this, std::move(job), std::move(deliver));
    }

    // Shows the window while a file waits or a filed summary shows, when the user wants it to open
    // on its own; otherwise hides it, unless `keepingOpen` or the user asked for the window or
    // acted in it (`keepingOpen`) since it last came up for a waiting file. A window that was
    // showing when a file became current did not come up for it: a window the user opened stays
    // open after that file's filing. Nothing while onboarding shows.
    void syncFilingWindow(bool keepingOpen);
    // Tells the tray item the number of waiting files and whether watching runs.
    void refreshTray();
    void forgetLearnedSettings();
    void seedRecentFolders();
    // Once the stored index is in: reports a load that failed, warms the ranker, ranks the
    // waiting document and checks the index (read again when empty, missing folders, stale
    // vectors, an older format).
    void takeStoredIndex(const FolderIndex::StoredLoad& load);

    EngineServices services_;
    Preferences& preferences_;
    UserFolders folders_;
    Desktop desktop_;

    PoolTasks poolTasks_;
    bool didBootstrap_ = false;
    bool onboardingActive_ = false;
    bool hostedConfigured_ = false;
    // The user asked for the main window, or acted in it with nothing left to file, since it last
    // came up for a waiting file: it stays when nothing is left to show.
    bool windowWanted_ = false;

    FolderIndex& index_;
    Watching& watching_;
    CaptureQueue& queue_;
    Suggestions& suggestions_;
    Filing& filing_;
    // Stopped before the services go (AppComposition): its worker joins first.
    WorkQueue& work_;
};

}  // namespace qv

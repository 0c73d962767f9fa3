// Construction and the connections between the services, the hosted-model status, the tray's
// state and the window that follows the current file.

#include "controller/AppController.h"

#include "storage/Keychain.h"

namespace qv {

AppController::AppController(EngineServices services, Preferences& preferences, UserFolders folders,
                             Desktop desktop, FolderIndex& index, Watching& watching,
                             CaptureQueue& queue, Suggestions& suggestions, Filing& filing,
                             WorkQueue& work, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      preferences_(preferences),
      folders_(std::move(folders)),
      desktop_(desktop),
      index_(index),
      watching_(watching),
      queue_(queue),
      suggestions_(suggestions),
      filing_(filing),
      work_(work) {
    // The tray item tells the number of waiting files and whether watching runs at every change.
    connect(&queue_, &CaptureQueue::queueChanged, this, &AppController::refreshTray);
    connect(&watching_, &Watching::watchingChanged, this, &AppController::refreshTray);

    // What the watcher catches joins the queue, and what its writers finish is looked at again;
    // the window follows the current file.
    connect(&watching_, &Watching::filesCaught, this,
            [this](const std::vector<std::string>& files) { queue_.catchNewFiles(files); });
    connect(&watching_, &Watching::filesWritten, this,
            [this](const std::vector<std::string>& files) { queue_.noteFilesWritten(files); });
    connect(&queue_, &CaptureQueue::arrivedBehind, this, [this] { syncFilingWindow(false); });
    connect(&filing_, &Filing::currentFileStarted, this, [this](bool keepingWindowOpen) {
        refreshTray();
        syncFilingWindow(keepingWindowOpen);
    });
    connect(&filing_, &Filing::filedSummaryCleared, this, [this] { syncFilingWindow(false); });
    refreshTray();
}

AppController::~AppController() = default;

void AppController::refreshHostedStatus() {
    auto secrets = services_.secrets;
    work_.run([secrets] { return Keychain::resolveAPIKey(*secrets).has_value(); },
               [this](bool found) {
                   hostedConfigured_ = found;
                   emit hostedStatusChanged();
               });
}

void AppController::syncFilingWindow(bool keepingOpen) {
    if (onboardingActive_) return;
    if (queue_.currentFile() && !desktop_.window.isVisible()) {
        // Coming up for this file: once it is dealt with, the window goes unless asked for again.
        // A window already showing keeps what it was: one the user opened stays theirs.
        windowWanted_ = false;
    }
    if (queue_.currentFile() || filing_.showsFiledSummary()) {
        if (preferences_.get(Settings::openWindowOnLanding)) desktop_.window.present(false);
    } else if (keepingOpen || windowWanted_) {
        // The user acted in the window or asked for it: a summary ending later leaves it too.
        windowWanted_ = true;
    } else {
        desktop_.window.hide();
    }
}

void AppController::refreshTray() {
    desktop_.tray.refresh(
        TrayState{queue_.length(), watching_.isWatching(), watching_.watchingLine()});
}

}  // namespace qv

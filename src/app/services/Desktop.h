#pragma once
// The desktop facilities the services use, each behind a small interface so that the real
// one (src/app/shell) can be swapped for a fake in tests. All are called on the main thread.

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

// The main window.
class WindowHost {
public:
    virtual ~WindowHost() = default;
    // Shows the window, making it first when it was never made. With `activating` false while
    // another application has the focus, it comes to the front without taking the focus;
    // otherwise the application is activated and the window takes the focus.
    virtual void present(bool activating) = 0;
    // Hides the window (it keeps its state); nothing when it was never made.
    virtual void hide() = 0;
    // True when the window was made and is visible.
    virtual bool isVisible() const = 0;
    // True when the window was made, is visible and has the keyboard focus.
    virtual bool isActive() const = 0;
    // Gives the window's frame the desktop's dark or light look; remembered for a window made
    // later.
    virtual void setDark(bool dark) = 0;
};

// The onboarding window, made afresh after each dismissal.
class OnboardingHost {
public:
    virtual ~OnboardingHost() = default;
    // Makes the window when there is none, brings the application forward and gives the window
    // the focus.
    virtual void present() = 0;
    // Closes the window and forgets it, without calling the close handler; nothing when there is
    // none.
    virtual void dismiss() = 0;
    // `closed` runs whenever the user closes the window (after which it is forgotten as by
    // `dismiss`). Replaces an earlier handler.
    virtual void setCloseHandler(std::function<void()> closed) = 0;
};

// What the tray item shows.
struct TrayState {
    int waiting = 0;       // files in the queue
    bool watching = false;  // the downloads watcher runs
    QString watchingLine;   // the one-line watching status
    bool operator==(const TrayState&) const = default;
};

// The tray item (status notifier) with its menu.
class TrayItem {
public:
    // What the menu's entries do.
    struct Actions {
        std::function<void()> open;
        std::function<void()> toggleWatching;
        std::function<void()> checkForUpdates;
        std::function<void()> quit;
    };

    virtual ~TrayItem() = default;
    // Whether the desktop shows tray items at all.
    virtual bool isAvailable() const = 0;
    // Shows the item with the state last given to `refresh`; nothing when it is shown already.
    // False when the desktop has no tray.
    virtual bool install() = 0;
    // Takes the item away; nothing when it is not shown.
    virtual void remove() = 0;
    virtual bool isInstalled() const = 0;
    // Updates the item's tooltip and menu; while it is not shown, only keeps `state` for
    // `install`.
    virtual void refresh(const TrayState& state) = 0;
    // The desktop turned dark or light: the item is drawn in the ink of the desktop's panel.
    // Kept for `install` while the item is not shown.
    virtual void setSystemDark(bool dark) = 0;
};

// The count of waiting files on the application's dock or launcher icon.
class Badge {
public:
    virtual ~Badge() = default;
    // Shows `count` when it is 1 or more; removes the count otherwise.
    virtual void setCount(int count) = 0;
};

// The desktop's trash.
class Trash {
public:
    virtual ~Trash() = default;
    // Moves the item at `path` to the trash. Returns the system's message when it could not.
    virtual std::optional<std::string> moveToTrash(const std::string& path) = 0;
};

// The file chooser. Both calls are modal and bring the application to the front first.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    // The files the user chose (several allowed, no folders); empty when cancelled.
    virtual std::vector<std::string> chooseFiles(const QString& message) = 0;
    // The one folder the user chose; absent when cancelled.
    virtual std::optional<std::string> chooseFolder(const QString& message,
                                                    const QString& prompt) = 0;
    // The folders the user chose (several allowed); empty when cancelled. A chooser that takes
    // one folder at a time gives that one.
    virtual std::vector<std::string> chooseFolders(const QString& message, const QString& prompt) {
        std::optional<std::string> one = chooseFolder(message, prompt);
        return one ? std::vector<std::string>{std::move(*one)} : std::vector<std::string>{};
    }
};

// Notices drives being mounted and unmounted.
class DriveMonitor {
public:
    virtual ~DriveMonitor() = default;
    // From now on calls `onChange` on the main thread after each change of the mounted file
    // systems. Called once.
    virtual void start(std::function<void()> onChange) = 0;
};

// Shows filed items in the desktop's file manager.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    // Shows a file-manager window with the items at `paths` (all in one folder) selected.
    virtual void select(const std::vector<std::string>& paths) = 0;
};

// The facilities the services are given; each must outlive them.
struct Desktop {
    WindowHost& window;
    OnboardingHost& onboarding;
    TrayItem& tray;
    Trash& trash;
    FilePicker& picker;
    // None: filed items are never shown in the file manager (the filed summary shows instead).
    FileViewer* viewer = nullptr;
};

}  // namespace qv

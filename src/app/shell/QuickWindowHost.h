#pragma once
// The main window: a Qt Quick window made on its first showing by the function given, kept for
// the rest of the run and taken down when the application quits, before the services it shows.
// Closing it only hides it (the application keeps watching; a new file or a second launch brings
// it back). It opens where it was last moved or resized, also across launches (WindowFrame), else
// centred at its first size; its frame follows the palette's dark or light look where the desktop
// lets an application choose. While it is hidden (the filing is done, nothing waits) it keeps its
// views and their state but lets go of what it drew: the graphics and the scene graph are released
// at once and made again when it shows, and a while later the memory freed meanwhile is handed
// back to the system, so what a filing leaves behind does not stay with the application all day.
// Main thread only.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

#include <chrono>
#include <functional>

#include "services/Desktop.h"

namespace qv {

class Preferences;

class QuickWindowHost final : public QObject, public WindowHost {
public:
    // The size the window is made at, and the smallest the user can make it.
    static constexpr QSize openingSize{1180, 660};
    static constexpr QSize minimumSize{960, 620};
    // How long the window stays hidden before the memory freed meanwhile is handed back: past the
    // drawing thread's release of what the hidden window no longer shows.
    static constexpr std::chrono::milliseconds hiddenBeforeFreeing{5000};

    // `make` builds the window (null when it cannot); it is called until it succeeds. The frame is
    // kept in `preferences`, which must outlive the host.
    QuickWindowHost(std::function<QQuickWindow*()> make, Preferences& preferences);
    ~QuickWindowHost() override;

    void present(bool activating) override;
    void hide() override;
    bool isVisible() const override;
    bool isActive() const override;
    void setDark(bool dark) override;

    // The window, when it was made.
    QQuickWindow* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool ensureWindow();
    void saveFrame();
    void hideWindow();

    std::function<QQuickWindow*()> make_;
    Preferences& preferences_;
    QPointer<QQuickWindow> window_;
    QTimer frameSave_;
    QTimer freeMemory_;
    bool dark_ = true;  // the window starts dark until its view applies its palette
};

}  // namespace qv

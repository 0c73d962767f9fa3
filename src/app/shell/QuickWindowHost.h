#pragma once
// The main window: a Qt Quick window made on its first showing by the function given, kept for
// the rest of the run, hidden (not destroyed) when it goes away. Main thread only.

#include <QPointer>
#include <QQuickWindow>

#include <functional>

#include "controller/Desktop.h"

namespace qv {

class QuickWindowHost final : public WindowHost {
public:
    // `make` builds the window (null when it cannot); it is called at most until it succeeds.
    explicit QuickWindowHost(std::function<QQuickWindow*()> make) : make_(std::move(make)) {}

    void present(bool activating) override;
    void hide() override;
    bool isKey() const override;

    // The window, when it was made.
    QQuickWindow* window() const { return window_; }

private:
    std::function<QQuickWindow*()> make_;
    QPointer<QQuickWindow> window_;
};

}  // namespace qv

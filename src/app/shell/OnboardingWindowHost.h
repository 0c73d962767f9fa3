#pragma once
// The onboarding window: a fixed-size Qt Quick window made by the function given at each showing
// after a dismissal. When the user closes it, it is forgotten and the close handler runs (which
// finishes onboarding); a dismissal closes it without the handler. A window still open is taken
// down when the application quits, before the services it shows. Main thread only.

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

#include "services/Desktop.h"

namespace qv {

class OnboardingWindowHost final : public QObject, public OnboardingHost {
public:
    static constexpr QSize size{720, 560};

    // `make` builds the window (null when it cannot); the host owns what it returns.
    explicit OnboardingWindowHost(std::function<QQuickWindow*()> make);
    ~OnboardingWindowHost() override;

    void present() override;
    void dismiss() override;
    void setCloseHandler(std::function<void()> closed) override { closed_ = std::move(closed); }

    QQuickWindow* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<QQuickWindow*()> make_;
    std::function<void()> closed_;
    QPointer<QQuickWindow> window_;
};

}  // namespace qv

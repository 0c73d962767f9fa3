#include "shell/QuickWindowHost.h"

#include <QGuiApplication>

namespace qv {

void QuickWindowHost::present(bool activating) {
    if (!window_) window_ = make_();
    if (!window_) return;
    const bool applicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    window_->show();
    window_->raise();
    // While the user works in another application the window comes forward without the focus.
    if (activating || applicationActive) window_->requestActivate();
}

void QuickWindowHost::hide() {
    if (window_) window_->hide();
}

bool QuickWindowHost::isKey() const {
    return window_ && window_->isVisible() && window_->isActive();
}

}  // namespace qv

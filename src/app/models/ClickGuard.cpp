#include "models/ClickGuard.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QQuickWindow>
#include <QStyleHints>

namespace qv {
namespace {

bool isPress(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
}

bool isMouse(QEvent::Type type) {
    return isPress(type) || type == QEvent::MouseButtonRelease || type == QEvent::MouseMove;
}

}  // namespace

ClickGuard* ClickGuard::of(QQuickWindow* window) {
    if (auto* guard = window->findChild<ClickGuard*>(QString(), Qt::FindDirectChildrenOnly))
        return guard;
    return new ClickGuard(window);
}

ClickGuard::ClickGuard(QQuickWindow* window)
    : QObject(window),
      window_(window),
      settleTime_(QGuiApplication::styleHints()->mouseDoubleClickInterval()),
      now_([] { return std::chrono::steady_clock::now(); }) {
    window->installEventFilter(this);
}

void ClickGuard::screenChanged() {
    changedAt_ = now_();
    changedOnce_ = true;
    // The press under way was aimed at what went: it is cancelled at its next event.
    if (pressing_) {
        pressing_ = false;
        swallowing_ = true;
        pendingCancel_ = true;
    }
}

bool ClickGuard::takesClicks() const {
    return !changedOnce_ || now_() - changedAt_ >= settleTime_;
}

void ClickGuard::cancelGrabs(const QMouseEvent& event) {
    // Taken from a released point, a press counts as ended there (a tap handler taps): the grabs
    // are taken with the point still held, as by a move where the release is.
    QMouseEvent held(QEvent::MouseMove, event.position(), event.scenePosition(),
                     event.globalPosition(), Qt::NoButton, event.buttons() | event.button(),
                     event.modifiers(), event.pointingDevice());
    for (const QEventPoint& point : held.points()) {
        if (held.exclusiveGrabber(point)) held.setExclusiveGrabber(point, nullptr);
        held.clearPassiveGrabbers(point);
    }
}

bool ClickGuard::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_ || !isMouse(event->type())) return false;
    auto& mouse = static_cast<QMouseEvent&>(*event);
    const bool buttonsUp = mouse.buttons() == Qt::NoButton;
    if (pendingCancel_) {
        pendingCancel_ = false;
        cancelGrabs(mouse);
    }
    if (swallowing_) {
        if (event->type() == QEvent::MouseButtonRelease && buttonsUp) swallowing_ = false;
        // A move without a button keeps the hover of what shows now.
        return !(event->type() == QEvent::MouseMove && buttonsUp);
    }
    if (isPress(event->type())) {
        if (!takesClicks()) {
            swallowing_ = true;
            return true;
        }
        pressing_ = true;
    } else if (event->type() == QEvent::MouseButtonRelease && buttonsUp) {
        pressing_ = false;
    }
    return false;
}

}  // namespace qv

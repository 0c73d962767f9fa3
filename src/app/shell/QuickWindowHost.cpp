#include "shell/QuickWindowHost.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/FreeMemory.h"
#include "services/Preferences.h"
#include "shell/WindowDecoration.h"
#include "shell/WindowFrame.h"

namespace qv {

QuickWindowHost::QuickWindowHost(std::function<QQuickWindow*()> make, Preferences& preferences)
    : make_(std::move(make)), preferences_(preferences) {
    // Moving or resizing sends a burst of events; the frame is written once it settles.
    frameSave_.setSingleShot(true);
    frameSave_.setInterval(500);
    connect(&frameSave_, &QTimer::timeout, this, [this] { saveFrame(); });
    freeMemory_.setSingleShot(true);
    freeMemory_.setInterval(hiddenBeforeFreeing);
    connect(&freeMemory_, &QTimer::timeout, this, [] { FreeMemory::returnToSystem(); });
    // The window goes while the services it shows are still there.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { delete window_; });
}

QuickWindowHost::~QuickWindowHost() {
    delete window_;
}

bool QuickWindowHost::ensureWindow() {
    if (window_) return true;
    window_ = make_();
    if (!window_) return false;
    window_->setMinimumSize(minimumSize);
    // Hidden is its usual state: what it drew is not kept for a showing that may be hours away.
    window_->setPersistentGraphics(false);
    window_->setPersistentSceneGraph(false);
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens.append(screen->availableGeometry());
    const QScreen* primary = QGuiApplication::primaryScreen();
    window_->setGeometry(windowFrame::place(
        preferences_.windowFrame(windowFrame::mainWindowKey), openingSize, minimumSize,
        screens, primary ? primary->availableGeometry() : QRect(QPoint(0, 0), openingSize)));
    window_->installEventFilter(this);
    setDarkDecoration(*window_, dark_);
    return true;
}

void QuickWindowHost::present(bool activating) {
    if (!ensureWindow()) return;
    const bool applicationActive = QGuiApplication::applicationState() == Qt::ApplicationActive;
    freeMemory_.stop();
    window_->show();
    window_->raise();
    // While the user works in another application the window comes forward without the focus.
    if (activating || applicationActive) window_->requestActivate();
}

void QuickWindowHost::hide() {
    if (window_) hideWindow();
}

void QuickWindowHost::hideWindow() {
    const bool wasVisible = window_->isVisible();
    window_->hide();
    window_->releaseResources();
    if (wasVisible) freeMemory_.start();
}

bool QuickWindowHost::isVisible() const { return window_ && window_->isVisible(); }

bool QuickWindowHost::isActive() const {
    return window_ && window_->isVisible() && window_->isActive();
}

void QuickWindowHost::setDark(bool dark) {
    dark_ = dark;
    if (window_) setDarkDecoration(*window_, dark_);
}

bool QuickWindowHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        switch (event->type()) {
            case QEvent::Close:
                // The window is never closed, only hidden: it keeps its content and state.
                event->ignore();
                saveFrame();
                hideWindow();
                return true;
            case QEvent::Move:
            case QEvent::Resize:
                if (window_->isVisible()) frameSave_.start();
                break;
            default:
                break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void QuickWindowHost::saveFrame() {
    frameSave_.stop();
    if (window_ && window_->isVisible() && window_->windowStates() == Qt::WindowNoState)
        preferences_.setWindowFrame(windowFrame::mainWindowKey, window_->geometry());
}

}  // namespace qv

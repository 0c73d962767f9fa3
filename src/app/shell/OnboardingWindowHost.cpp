/*
 * The window is built on demand: `present` makes, fixes and centres it once, then only raises it
 * until it is dismissed. The event filter turns a close by the user into that same dismissal,
 * followed by the close handler.
 */
#include "shell/OnboardingWindowHost.h"

#include <QGuiApplication>
#include <QScreen>

namespace qv {

OnboardingWindowHost::OnboardingWindowHost(std::function<QQuickWindow*()> make)
    : make_(std::move(make)) {
    // The window goes while the services it shows are still there.
    connect(qGuiApp, &QCoreApplication::aboutToQuit, this, [this] { delete window_; });
}

OnboardingWindowHost::~OnboardingWindowHost() {
    delete window_;
}

void OnboardingWindowHost::present() {
    if (!window_) {
        window_ = make_();
        if (!window_) return;
        // Titled and closable, neither resizable nor to be minimised.
        window_->setFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
        window_->setMinimumSize(size);
        window_->setMaximumSize(size);
        QRect frame(QPoint(0, 0), size);
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            frame.moveCenter(screen->availableGeometry().center());
        window_->setGeometry(frame);
        window_->installEventFilter(this);
    }
    window_->show();
    window_->raise();
    window_->requestActivate();
}

void OnboardingWindowHost::dismiss() {
    if (!window_) return;
    window_->removeEventFilter(this);
    window_->hide();
    // Deletion is deferred because `eventFilter` can call this while the window's own close event
    // is still being delivered; a direct delete would destroy the window under that delivery.
    window_->deleteLater();
    window_ = nullptr;
}

bool OnboardingWindowHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::Close) {
        event->ignore();
        dismiss();
        // By now `window_` is null, so a handler that calls `dismiss` returns at once and one that
        // calls `present` gets a new window.
        if (closed_) closed_();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qv

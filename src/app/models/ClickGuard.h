#pragma once
// Keeps a click from acting on what a change of the screen put under the pointer. A user aims at
// what they see; when the window changes what it shows (another section, another document, the
// Filed screen giving way), a click aimed at what was there must not land on what came:
//
// - a press that began before the change is cancelled: the control it pressed is told the press
//   was taken from it (it releases without a click), and the rest of that press, up to the release
//   of every button, reaches nothing;
// - a press that comes within `settleTime` after the change (the platform's double-click
//   interval: the second click of a double click, or a click already on its way when the screen
//   changed) reaches nothing, up to the release of every button.
//
// Moves without a button, the wheel and the keyboard pass untouched. One guard per window, made
// on first use (`of`) as the window's child, which filters the window's events.
//
// Thread rules: main thread.

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class QEvent;
class QMouseEvent;
class QQuickWindow;

namespace qv {

class ClickGuard final : public QObject {
    Q_OBJECT

public:
    using Now = std::function<std::chrono::steady_clock::time_point()>;

    // The guard of `window`, made when it has none.
    static ClickGuard* of(QQuickWindow* window);

    // What the window shows changed now.
    void screenChanged();
    // True when a press now would reach the window: no change of the screen within `settleTime`.
    bool takesClicks() const;
    std::chrono::milliseconds settleTime() const { return settleTime_; }

    // For tests: the clock the guard reads (the steady clock otherwise).
    void setClock(Now now) { now_ = std::move(now); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ClickGuard(QQuickWindow* window);
    // Takes the pressed point of `event` from the controls and handlers that hold it, which then
    // let go without acting.
    static void cancelGrabs(const QMouseEvent& event);

    QPointer<QQuickWindow> window_;
    std::chrono::milliseconds settleTime_;
    Now now_;
    std::chrono::steady_clock::time_point changedAt_{};
    bool changedOnce_ = false;
    bool pressing_ = false;   // a button is down and its press reached the window
    bool swallowing_ = false;  // a button is down and its press is kept from the window
    bool pendingCancel_ = false;  // the press under way is to be taken from what holds it
};

}  // namespace qv

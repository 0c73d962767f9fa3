/*
 * `arrival_` makes the rehearsal due, and swapped frames end it unless the real view does so
 * first; both ends meet in `finish`, which acts once.
 */
#include "models/ViewRehearsal.h"

namespace qv {

ViewRehearsal::ViewRehearsal(QObject* parent) : QObject(parent) {
    arrival_.setSingleShot(true);
    arrival_.setInterval(drawFor);
    connect(&arrival_, &QTimer::timeout, this, [this] {
        due_ = true;
        if (wanted()) emit dueChanged();
    });
}

void ViewRehearsal::screenDrawn() {
    if (!due_ && !arrival_.isActive()) arrival_.start();
}

void ViewRehearsal::frameSwapped() {
    if (done_) return;
    if (framesDrawn_++ == 0) sinceFirstFrame_.start();
    if (framesDrawn_ >= framesToDraw && std::chrono::milliseconds(sinceFirstFrame_.elapsed()) >= drawFor) finish();
}

void ViewRehearsal::realViewShown() { finish(); }

void ViewRehearsal::finish() {
    if (done_) return;
    done_ = true;
    arrival_.stop();
    emit wantedChanged();
    // `due()` includes `wanted()`, so it has just turned false if it was true before.
    if (due_) emit dueChanged();
}

}  // namespace qv

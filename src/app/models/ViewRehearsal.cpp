#include "models/ViewRehearsal.h"

namespace qv {

void ViewRehearsal::frameSwapped() {
    if (done_) return;
    if (framesDrawn_++ == 0) sinceFirstFrame_.start();
    if (framesDrawn_ >= framesToDraw && std::chrono::milliseconds(sinceFirstFrame_.elapsed()) >= drawFor) finish();
}

void ViewRehearsal::realViewShown() { finish(); }

void ViewRehearsal::finish() {
    if (done_) return;
    done_ = true;
    emit wantedChanged();
}

}  // namespace qv

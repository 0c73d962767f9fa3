/*
 * Backs the short screen shown after a filing, out of one part copied once and one part looked up
 * live. The setters hand each changed service or flag to ServiceWiring::replace, and wire() copies
 * filing's summary and saving into members. event() searches the history anew on each call, so
 * eventChanged has only to tell the view to read again. undo() puts back whichever filing event()
 * finds at that moment.
 */
#include "models/FiledScreenModel.h"

#include <QLocale>

#include "models/ListChanges.h"
#include "models/ServiceWiring.h"

namespace qv {

FiledScreenModel::FiledScreenModel(QObject* parent) : QObject(parent) {}

void FiledScreenModel::setFiling(Filing* filing) {
    ServiceWiring::replace(filing_, filing, *this);
}

void FiledScreenModel::setFolderIndex(FolderIndex* index) {
    ServiceWiring::replace(index_, index, *this);
}

void FiledScreenModel::setCaptureQueue(CaptureQueue* queue) {
    ServiceWiring::replace(queue_, queue, *this);
}

void FiledScreenModel::setShown(bool shown) {
    ServiceWiring::replace(shown_, shown, *this);
}

void FiledScreenModel::unwire() {
    if (ready()) stopFollowingHistoryLists(*filing_, *index_, this);
}

void FiledScreenModel::wire() {
    // Leaving before anything is read or announced keeps the old summary and saving while the
    // screen is put away.
    if (!shown_) return;
    summary_ = ready() ? filing_->lastFiledSummaryText() : QString();
    saving_ = ready() ? filing_->lastFiledSaving() : std::nullopt;
    if (ready()) followHistoryLists(*filing_, *index_, this, [this] { emit eventChanged(); });
    emit servicesChanged();
    emit eventChanged();
}

QString FiledScreenModel::savingText() const {
    if (!saving_) return {};
    const QLocale locale;
    return locale.toString(*saving_) + locale.percent();
}

std::optional<FilingEvent> FiledScreenModel::event() const {
    if (!ready()) return std::nullopt;
    // The first match wins, so this relies on recentEvents() listing the newest first.
    for (const FilingEvent& event : filing_->recentEvents()) {
        if (event.action == FilingAction::filed) return event;
    }
    return std::nullopt;
}

ShownFiling FiledScreenModel::shownEvent() const {
    const auto shown = event();
    // event() has a value only when ready() holds, so index_ is not null here.
    return shown ? ShownFiling::of(*shown, index_->roots()) : ShownFiling();
}

void FiledScreenModel::undo() {
    const auto shown = event();
    if (!shown) return;
    // The screen goes a moment later; the empty Inbox that follows it says why the put-back
    // failed. A document that arrived meanwhile keeps its problem line to itself.
    filing_->undo(*shown, [filing = filing_, queue = queue_](std::optional<QString> problem) {
        // The callback holds guarded pointers instead of this, because the screen may be gone when
        // it runs.
        if (problem && filing && queue && !queue->currentFile()) filing->reportProblem(*problem);
    });
}

}  // namespace qv

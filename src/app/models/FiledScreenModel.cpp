#include "models/FiledScreenModel.h"

#include <QLocale>

#include "models/ListChanges.h"

namespace qv {

FiledScreenModel::FiledScreenModel(QObject* parent) : QObject(parent) {}

void FiledScreenModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    if (controller_) stopFollowingHistoryLists(*controller_, this);
    controller_ = controller;
    summary_ = controller_ ? controller_->filing().lastFiledSummaryText() : QString();
    saving_ = controller_ ? controller_->filing().lastFiledSaving() : std::nullopt;
    if (controller_) followHistoryLists(*controller_, this, [this] { emit eventChanged(); });
    emit controllerChanged();
    emit eventChanged();
}

QString FiledScreenModel::savingText() const {
    if (!saving_) return {};
    const QLocale locale;
    return locale.toString(*saving_) + locale.percent();
}

std::optional<FilingEvent> FiledScreenModel::event() const {
    if (!controller_) return std::nullopt;
    for (const FilingEvent& event : controller_->filing().recentEvents()) {
        if (event.action == FilingAction::filed) return event;
    }
    return std::nullopt;
}

ShownFiling FiledScreenModel::shownEvent() const {
    const auto shown = event();
    return shown ? ShownFiling::of(*shown, controller_->folderIndex().roots()) : ShownFiling();
}

void FiledScreenModel::undo() {
    const auto shown = event();
    if (!shown) return;
    // The screen goes a moment later; the empty Inbox that follows it says why the put-back
    // failed. A document that arrived meanwhile keeps its problem line to itself.
    controller_->filing().undo(*shown, [controller = controller_](std::optional<QString> problem) {
        if (problem && controller && !controller->captureQueue().currentFile())
            controller->filing().reportProblem(*problem);
    });
}

}  // namespace qv

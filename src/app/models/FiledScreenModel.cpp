#include "models/FiledScreenModel.h"

#include <QLocale>

#include "models/FilingEventMap.h"
#include "models/PlaceList.h"

namespace qv {

FiledScreenModel::FiledScreenModel(QObject* parent) : QObject(parent) {}

void FiledScreenModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    if (controller_) {
        disconnect(controller_, nullptr, this, nullptr);
        disconnect(controller_->eventsModel(), nullptr, this, nullptr);
        disconnect(controller_->rootsModel(), nullptr, this, nullptr);
    }
    controller_ = controller;
    summary_ = controller_ ? controller_->lastFiledSummaryText() : QString();
    saving_ = controller_ ? controller_->lastFiledSaving() : std::nullopt;
    if (controller_) {
        for (QAbstractItemModel* list : {controller_->eventsModel(), controller_->rootsModel()})
            connect(list, &QAbstractItemModel::modelReset, this, &FiledScreenModel::eventChanged);
    }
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
    for (const FilingEvent& event : controller_->recentEvents()) {
        if (event.action == FilingAction::filed) return event;
    }
    return std::nullopt;
}

QVariantMap FiledScreenModel::eventMap() const {
    const auto shown = event();
    return shown ? filingEventMap(*shown) : QVariantMap();
}

QVariantList FiledScreenModel::places() const {
    return controller_ ? placeList(controller_->roots()) : QVariantList();
}

void FiledScreenModel::undo() {
    if (const auto shown = event()) controller_->undo(*shown);
}

}  // namespace qv

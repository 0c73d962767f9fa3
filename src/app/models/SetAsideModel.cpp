#include "models/SetAsideModel.h"

#include <QAbstractItemModel>

#include <algorithm>

#include "controller/AppController.h"
#include "models/IsolatedName.h"
#include "services/PathText.h"
#include "support/Counted.h"

namespace qv {

SetAsideModel::SetAsideModel(QObject* parent) : QObject(parent) {}

AppController* SetAsideModel::controller() const { return controller_; }

void SetAsideModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    if (controller_) disconnect(controller_->captureQueue().skippedModel(), nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        QAbstractItemModel* skipped = controller_->captureQueue().skippedModel();
        connect(skipped, &QAbstractItemModel::modelReset, this, &SetAsideModel::listChanged);
        connect(skipped, &QAbstractItemModel::rowsInserted, this, &SetAsideModel::listChanged);
        connect(skipped, &QAbstractItemModel::rowsRemoved, this, &SetAsideModel::listChanged);
    }
    emit controllerChanged();
    emit listChanged();
}

void SetAsideModel::setReveal(Reveal* reveal) {
    if (reveal_ == reveal) return;
    reveal_ = reveal;
    emit revealChanged();
}

QAbstractItemModel* SetAsideModel::rows() const {
    return controller_ ? controller_->captureQueue().skippedModel() : nullptr;
}

int SetAsideModel::count() const {
    return controller_ ? static_cast<int>(controller_->captureQueue().recentlySkipped().size()) : 0;
}

QString SetAsideModel::subtitle() const { return subtitleFor(count()); }

QString SetAsideModel::subtitleFor(int count) {
    if (count <= 0) return QString();
    return QString::fromStdString(Counted::phrase(count, "file", "files")) +
           QStringLiteral(" · nothing was moved");
}

QString SetAsideModel::explanation() {
    return QStringLiteral(
        "Two kinds of thing end up here: files you set aside, and files Wendix left alone because "
        "they did not look like documents worth filing. Its guess can be wrong, so nothing was "
        "moved and nothing was deleted.");
}

QString SetAsideModel::emptyTitle() { return QStringLiteral("Nothing set aside."); }

QString SetAsideModel::emptyDetail() {
    return QStringLiteral(
        "Files you park, and files Wendix decides are not documents, end up here. Either way they "
        "stay exactly where they landed.");
}

QString SetAsideModel::shownName(const QString& name) { return isolatedName(name); }

QString SetAsideModel::openTip(const QString& name) {
    return QStringLiteral("Open ") + isolatedName(name);
}

std::optional<QString> SetAsideModel::pathOf(const QString& skippedID) const {
    if (!controller_) return std::nullopt;
    const std::string id = skippedID.toStdString();
    const auto& entries = controller_->captureQueue().recentlySkipped();
    const auto found =
        std::find_if(entries.begin(), entries.end(),
                     [&](const CaptureQueue::SkippedFile& entry) { return entry.id == id; });
    if (found == entries.end()) return std::nullopt;
    return toQString(found->path);
}

void SetAsideModel::openFile(const QString& skippedID) {
    if (const auto path = pathOf(skippedID); path && reveal_) reveal_->open(*path);
}

void SetAsideModel::showFile(const QString& skippedID) {
    if (const auto path = pathOf(skippedID); path && reveal_) reveal_->file(*path);
}

void SetAsideModel::fileAnyway(const QString& skippedID) {
    if (controller_) controller_->captureQueue().fileSkippedAnyway(skippedID);
}

void SetAsideModel::forget(const QString& skippedID) {
    if (controller_) controller_->captureQueue().forgetSkipped(skippedID);
}

void SetAsideModel::clear() {
    if (controller_) controller_->captureQueue().clearSkipped();
}

}  // namespace qv

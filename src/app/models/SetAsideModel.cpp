#include "models/SetAsideModel.h"

#include <algorithm>

#include "bridge/PathText.h"
#include "models/IsolatedName.h"
#include "support/Counted.h"
#include "support/Path.h"

namespace qv {
namespace {

using Entry = CaptureQueue::SkippedFile;

const std::vector<ValueListModel<Entry>::Role>& rowRoles() {
    static const std::vector<ValueListModel<Entry>::Role> roles{
        {"skippedID", [](const Entry& entry) { return QVariant(QString::fromStdString(entry.id)); }},
        {"path", [](const Entry& entry) { return QVariant(toQString(entry.path)); }},
        {"name",
         [](const Entry& entry) { return QVariant(toQString(Path::lastComponent(entry.path))); }},
        {"reason", [](const Entry& entry) { return QVariant(QString::fromStdString(entry.reason)); }},
    };
    return roles;
}

}  // namespace

SetAsideModel::SetAsideModel(QObject* parent) : QObject(parent), rows_(rowRoles()) {}

void SetAsideModel::setCaptureQueue(CaptureQueue* queue) {
    if (queue_ == queue) return;
    if (queue_) disconnect(queue_, &CaptureQueue::setAsideChanged, this, nullptr);
    queue_ = queue;
    if (queue_) connect(queue_, &CaptureQueue::setAsideChanged, this, &SetAsideModel::refresh);
    emit captureQueueChanged();
    refresh();
}

void SetAsideModel::refresh() {
    rows_.reset(queue_ ? queue_->recentlySkipped() : std::vector<Entry>{});
    emit listChanged();
}

void SetAsideModel::setReveal(Reveal* reveal) {
    if (reveal_ == reveal) return;
    reveal_ = reveal;
    emit revealChanged();
}

int SetAsideModel::count() const {
    return queue_ ? static_cast<int>(queue_->recentlySkipped().size()) : 0;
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
    if (!queue_) return std::nullopt;
    const std::string id = skippedID.toStdString();
    const auto& entries = queue_->recentlySkipped();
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
    if (queue_) queue_->fileSkippedAnyway(skippedID);
}

void SetAsideModel::forget(const QString& skippedID) {
    if (queue_) queue_->forgetSkipped(skippedID);
}

void SetAsideModel::clear() {
    if (queue_) queue_->clearSkipped();
}

}  // namespace qv

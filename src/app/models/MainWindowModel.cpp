/*
 * Turns the queue's changes into section changes and a drop into queue entries. Setting the queue
 * goes through ServiceWiring::replace; unwire() and wire() end and make the connection that drives
 * queueChanged().
 */
#include "models/MainWindowModel.h"

#include <QVariant>

#include "models/DropIntake.h"
#include "models/ServiceWiring.h"

namespace qv {

MainWindowModel::MainWindowModel(QObject* parent) : QObject(parent) {}

void MainWindowModel::setCaptureQueue(CaptureQueue* queue) {
    ServiceWiring::replace(queue_, queue, *this);
}

void MainWindowModel::unwire() {
    if (queue_) disconnect(queue_, nullptr, this, nullptr);
}

void MainWindowModel::wire() {
    if (queue_) {
        connect(queue_, &CaptureQueue::queueChanged, this, &MainWindowModel::queueChanged);
        // The file already current counts as seen, so the next queue change does not switch to the
        // Inbox for it.
        lastCurrentFile_ = queue_->currentFile();
    }
    emit servicesChanged();
}

void MainWindowModel::setSection(Section section) {
    if (section_ == section) return;
    section_ = section;
    emit sectionChanged();
}

void MainWindowModel::setSectionText(const QString& raw) {
    if (const auto section = sections::fromRawValue(raw)) setSection(*section);
}

QUrl MainWindowModel::screenUrl() const { return sections::screenUrl(section_); }

void MainWindowModel::queueChanged() {
    const auto current = queue_->currentFile();
    // A file the user's own Undo brought back leaves them on the screen they acted on: the
    // sidebar's count tells it waits.
    if (current && current != lastCurrentFile_ && !queue_->cameBackByUndo(*current))
        setSection(Section::inbox);
    // Stored even when the section stays. After "a.pdf" and then no file, the value is empty, so
    // "a.pdf" becoming current again counts as new.
    lastCurrentFile_ = current;
}

void MainWindowModel::drop(const QList<QUrl>& urls, const QStringList& formats,
                           const QJSValue& dataOf) {
    if (!queue_) return;
    const dropIntake::Plan plan = dropIntake::plan(urls, formats);
    for (const std::string& file : plan.files) queue_->enqueue({file}, true);
    if (plan.dataFormat.isEmpty() || !dataOf.isCallable()) return;
    // A result that does not convert to bytes comes out empty and is not enqueued.
    const QByteArray data = dataOf.call({QJSValue(plan.dataFormat)}).toVariant().toByteArray();
    if (!data.isEmpty()) queue_->enqueueDroppedData(data, plan.extension);
}

}  // namespace qv

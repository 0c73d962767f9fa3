#pragma once
// The Set-aside screen's state over the capture queue's Set-aside list: the rows the screen lists
// (the queue's list as it is), the header's subtitle, the texts of the explanation and of the
// empty card, and the rows' actions. Nothing here moves or deletes a file: opening shows a program or script instead
// of running it, "File it anyway" hands the file back to the queue, and forgetting or clearing
// only shortens the list.
//
// Thread rules: main thread.

#include <QtQml/qqmlregistration.h>

#include <QAbstractItemModel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <optional>
#include <string>

#include "design/Reveal.h"
#include "models/ValueListModel.h"
#include "services/CaptureQueue.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class SetAsideModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue WRITE setCaptureQueue
                   NOTIFY captureQueueChanged)
    Q_PROPERTY(qv::Reveal* reveal READ reveal WRITE setReveal NOTIFY revealChanged)
    Q_PROPERTY(QAbstractItemModel* rows READ rows CONSTANT)
    Q_PROPERTY(int count READ count NOTIFY listChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY listChanged)
    Q_PROPERTY(QString explanation READ explanation CONSTANT)
    Q_PROPERTY(QString emptyTitle READ emptyTitle CONSTANT)
    Q_PROPERTY(QString emptyDetail READ emptyDetail CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString clearTitle READ clearTitle CONSTANT)
    Q_PROPERTY(QString showFileTip READ showFileTip CONSTANT)
    Q_PROPERTY(QString fileAnywayTitle READ fileAnywayTitle CONSTANT)
    Q_PROPERTY(QString forgetTitle READ forgetTitle CONSTANT)

public:
    explicit SetAsideModel(QObject* parent = nullptr);

    // The queue whose Set-aside list the screen shows.
    CaptureQueue* captureQueue() const { return queue_; }
    void setCaptureQueue(CaptureQueue* queue);

    Reveal* reveal() const { return reveal_; }
    void setReveal(Reveal* reveal);

    // The Set-aside list as the screen lists it (the capture queue's, newest first; empty without
    // a queue), with the roles `skippedID`, `path`, `name` (the file's name) and `reason`; made
    // anew at each change of the queue's list.
    QAbstractItemModel* rows() { return &rows_; }
    // Entries in the list.
    int count() const;
    // "<n> files · nothing was moved" (the same words for one file); empty for no entry.
    QString subtitle() const;
    static QString subtitleFor(int count);
    static QString explanation();
    static QString emptyTitle();
    static QString emptyDetail();
    static QString title() { return QStringLiteral("Set aside"); }
    static QString clearTitle() { return QStringLiteral("Clear the list"); }
    static QString showFileTip() { return QStringLiteral("Show this file in Files"); }
    static QString fileAnywayTitle() { return QStringLiteral("File it anyway"); }
    static QString forgetTitle() { return QStringLiteral("Forget it"); }
    // The row's name as it is shown, isolated (IsolatedName).
    Q_INVOKABLE static QString shownName(const QString& name);
    // The name button's tooltip: "Open <name>".
    Q_INVOKABLE static QString openTip(const QString& name);

    // Actions of the row showing the entry with that id; nothing for an unknown id.
    // Opens the file in its default application; a program, script, AppImage or desktop entry
    // is shown in the file manager instead, and a missing file's nearest existing folder.
    Q_INVOKABLE void openFile(const QString& skippedID);
    // Shows the file selected in the file manager (or its nearest existing folder).
    Q_INVOKABLE void showFile(const QString& skippedID);
    // The entry leaves the list; a file that still exists joins the queue.
    Q_INVOKABLE void fileAnyway(const QString& skippedID);
    // The entry leaves the list; the file stays where it is.
    Q_INVOKABLE void forget(const QString& skippedID);
    // Every entry leaves the list; no file is touched.
    Q_INVOKABLE void clear();

signals:
    void captureQueueChanged();
    void revealChanged();
    void listChanged();

private:
    std::optional<QString> pathOf(const QString& skippedID) const;
    void refresh();

    QPointer<CaptureQueue> queue_;
    ValueListModel<CaptureQueue::SkippedFile> rows_;
    QPointer<Reveal> reveal_;
};

}  // namespace qv

#pragma once
// The state of the main window's view: the selected section, and what a drop onto the window hands
// to the capture queue. (The live palette the window is drawn in is the Appearance's.)
//
// The section starts at the Inbox and returns to it whenever a new file becomes current, unless
// the user's own Undo put it back (they stay on the screen they acted on); the file leaving
// (nothing waits) keeps the section.
//
// Thread rules: main thread.

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "models/Sections.h"
#include "services/CaptureQueue.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class MainWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue WRITE setCaptureQueue
                   NOTIFY servicesChanged)
    Q_PROPERTY(QString section READ sectionText WRITE setSectionText NOTIFY sectionChanged)
    Q_PROPERTY(QUrl screenUrl READ screenUrl NOTIFY sectionChanged)

public:
    explicit MainWindowModel(QObject* parent = nullptr);

    // The section follows the queue's current file, and a drop joins the queue.
    CaptureQueue* captureQueue() const { return queue_; }
    void setCaptureQueue(CaptureQueue* queue);

    Section section() const { return section_; }
    void setSection(Section section);
    QString sectionText() const { return sections::rawValue(section_); }
    // Unknown raw values are ignored.
    void setSectionText(const QString& raw);
    // The selected section's screen. The view makes it with the application's services; it
    // inherits the live palette from the view.
    QUrl screenUrl() const;

    // Hands a drop to the capture queue (see DropIntake). `dataOf` is called with a MIME type and
    // returns that type's dropped data; it is called at most once, only for data that is taken.
    Q_INVOKABLE void drop(const QList<QUrl>& urls, const QStringList& formats,
                          const QJSValue& dataOf);

signals:
    void servicesChanged();
    void sectionChanged();

private:
    friend struct ServiceWiring;
    void unwire();
    void wire();
    void queueChanged();

    QPointer<CaptureQueue> queue_;
    Section section_ = Section::inbox;
    std::optional<std::string> lastCurrentFile_;
};

}  // namespace qv

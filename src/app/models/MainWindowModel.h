#pragma once
// The state of the main window's view: the selected section, the live palette every screen is
// drawn in, and what a drop onto the window hands to the capture queue.
//
// The live palette follows the controller's appearance choice and follow-the-system switch and
// the system's dark mode (`systemIsDark`, which the view feeds from its own SystemAppearance); the
// main window's frame is given its dark or light look when the controller is set and at every
// change of those three. The section starts at the Inbox and returns to it whenever a new file
// becomes current, unless the user's own Undo put it back (they stay on the screen they acted
// on); the file leaving (nothing waits) keeps the section.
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

#include "design/Palette.h"
#include "models/Sections.h"
#include "services/CaptureQueue.h"

namespace qv {

class AppController;

// Not final: QML makes its instances through a subclass of its own.
class MainWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("controller/AppController.h")
    Q_PROPERTY(qv::AppController* controller READ controller WRITE setController
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::CaptureQueue* captureQueue READ captureQueue WRITE setCaptureQueue
                   NOTIFY servicesChanged)
    Q_PROPERTY(bool systemIsDark READ systemIsDark WRITE setSystemIsDark NOTIFY systemIsDarkChanged)
    Q_PROPERTY(QString section READ sectionText WRITE setSectionText NOTIFY sectionChanged)
    Q_PROPERTY(QUrl screenUrl READ screenUrl NOTIFY sectionChanged)
    Q_PROPERTY(qv::Palette colors READ colors NOTIFY colorsChanged)

public:
    explicit MainWindowModel(QObject* parent = nullptr);

    // The appearance choice and the window's frame are the controller's; the section follows the
    // queue's current file, and a drop joins the queue.
    AppController* controller() const { return controller_; }
    void setController(AppController* controller);
    CaptureQueue* captureQueue() const { return queue_; }
    void setCaptureQueue(CaptureQueue* queue);

    bool systemIsDark() const { return systemIsDark_; }
    void setSystemIsDark(bool dark);

    Section section() const { return section_; }
    void setSection(Section section);
    QString sectionText() const { return sections::rawValue(section_); }
    // Unknown raw values are ignored.
    void setSectionText(const QString& raw);
    // The selected section's screen. The view makes it with the application's services; it
    // inherits the live palette (`colors`) from the view.
    QUrl screenUrl() const;

    const Palette& colors() const;

    // Hands a drop to the capture queue (see DropIntake). `dataOf` is called with a MIME type and
    // returns that type's dropped data; it is called at most once, only for data that is taken.
    Q_INVOKABLE void drop(const QList<QUrl>& urls, const QStringList& formats,
                          const QJSValue& dataOf);

signals:
    void servicesChanged();
    void systemIsDarkChanged();
    void sectionChanged();
    void colorsChanged();

private:
    friend struct ServiceWiring;
    bool ready() const { return controller_ && queue_; }
    void unwire();
    void wire();
    void appearanceInputsChanged();
    void queueChanged();

    QPointer<AppController> controller_;
    QPointer<CaptureQueue> queue_;
    bool systemIsDark_ = false;
    Section section_ = Section::inbox;
    const Palette* colors_ = &Palette::dusk();
    std::optional<std::string> lastCurrentFile_;
};

}  // namespace qv

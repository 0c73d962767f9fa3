#pragma once
// The state of the main window's view: the selected section, the live palette every screen is
// drawn in, and what a drop onto the window hands to the controller.
//
// The live palette follows the controller's appearance choice and follow-the-system switch and
// the system's dark mode (`systemIsDark`, which the view feeds from its own SystemAppearance); the
// main window's frame is given its dark or light look when the controller is set and at every
// change of those three. The section starts at the Inbox and returns to it whenever a new file
// becomes current; the file leaving (nothing waits) keeps the section.
//
// Thread rules: main thread.

#include <QJSValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include "design/Palette.h"
#include "models/Sections.h"

namespace qv {

class AppController;

// Not final: QML makes its instances through a subclass of its own.
class MainWindowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("controller/AppController.h")
    Q_PROPERTY(qv::AppController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool systemIsDark READ systemIsDark WRITE setSystemIsDark NOTIFY systemIsDarkChanged)
    Q_PROPERTY(QString section READ sectionText WRITE setSectionText NOTIFY sectionChanged)
    Q_PROPERTY(QUrl screenUrl READ screenUrl NOTIFY sectionChanged)
    Q_PROPERTY(QVariantMap screenProperties READ screenProperties NOTIFY sectionChanged)
    Q_PROPERTY(qv::Palette colors READ colors NOTIFY colorsChanged)

public:
    explicit MainWindowModel(QObject* parent = nullptr);

    AppController* controller() const;
    void setController(AppController* controller);

    bool systemIsDark() const { return systemIsDark_; }
    void setSystemIsDark(bool dark);

    Section section() const { return section_; }
    void setSection(Section section);
    QString sectionText() const { return sections::rawValue(section_); }
    // Unknown raw values are ignored.
    void setSectionText(const QString& raw);
    // The selected section's screen, or the placeholder while the module has no such screen.
    QUrl screenUrl() const;
    // What that screen is made with, besides the live palette (`colors`): the controller and, for
    // the placeholder, the section's raw value (`section`).
    QVariantMap screenProperties() const;

    const Palette& colors() const;

    // Hands a drop to the controller (see DropIntake). `dataOf` is called with a MIME type and
    // returns that type's dropped data; it is called at most once, only for data that is taken.
    Q_INVOKABLE void drop(const QList<QUrl>& urls, const QStringList& formats,
                          const QJSValue& dataOf);

signals:
    void controllerChanged();
    void systemIsDarkChanged();
    void sectionChanged();
    void colorsChanged();

private:
    void appearanceInputsChanged();
    void queueChanged();

    QPointer<AppController> controller_;
    bool systemIsDark_ = false;
    Section section_ = Section::inbox;
    const Palette* colors_ = &Palette::dusk();
    std::optional<std::string> lastCurrentFile_;
};

}  // namespace qv

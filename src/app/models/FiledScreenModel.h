#pragma once
// The Inbox's Filed screen, shown for a moment after the last waiting document was filed: the
// controller's summary of that filing, how much smaller a shrink made it, and the latest filing
// of the history with where it went and a way to put it back.
//
// The summary and the saving are those of the filing the screen was made for (read when it gets
// its controller); the filing shown follows the history, so after Undo it still shows the same
// filing until the screen goes away.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "controller/AppController.h"
#include "models/ShownFiling.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class FiledScreenModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(qv::AppController* controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY controllerChanged)
    Q_PROPERTY(QString savingText READ savingText NOTIFY controllerChanged)
    Q_PROPERTY(qv::ShownFiling event READ shownEvent NOTIFY eventChanged)

public:
    explicit FiledScreenModel(QObject* parent = nullptr);

    AppController* controller() const { return controller_; }
    // Takes the controller's summary and saving as they are now.
    void setController(AppController* controller);

    QString summary() const { return summary_; }
    // The filing's own saving as the locale writes a percentage ("40%"); empty without one.
    QString savingText() const;
    // The newest filing of the history that is not a put-back; none when there is none.
    std::optional<FilingEvent> event() const;
    // That filing for the view; the blank record without one.
    ShownFiling shownEvent() const;

    // Puts the filing shown back. While nothing waits, a failure is reported as a filing problem,
    // so that the empty Inbox shown after this screen says why.
    Q_INVOKABLE void undo();

signals:
    void controllerChanged();
    void eventChanged();

private:
    QPointer<AppController> controller_;
    QString summary_;
    std::optional<int> saving_;
};

}  // namespace qv

#pragma once
// The Start fresh section of the settings and its two questions: forgetting what was learned and
// starting over completely, each run by the controller at most once per question, and only after
// it. StartFreshSection.qml, the screen's forget alert and StartOverSheet.qml lay it out.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "controller/AppController.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class StartFreshModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::AppController* controller READ controller WRITE setController
                   NOTIFY controllerChanged)
    Q_PROPERTY(bool confirmingForget READ confirmingForget NOTIFY confirmingChanged)
    Q_PROPERTY(bool confirmingStartOver READ confirmingStartOver NOTIFY confirmingChanged)
    Q_PROPERTY(QString startOverDetail READ startOverDetail CONSTANT)
    Q_PROPERTY(QStringList forgottenLines READ forgottenLines CONSTANT)
    Q_PROPERTY(QStringList untouchedLines READ untouchedLines CONSTANT)

public:
    explicit StartFreshModel(QObject* parent = nullptr);

    // Runs the resets; without it, a confirmation only closes its question.
    AppController* controller() const { return controller_; }
    void setController(AppController* controller);

    bool confirmingForget() const { return confirmingForget_; }
    bool confirmingStartOver() const { return confirmingStartOver_; }
    static QString startOverDetail();
    static QStringList forgottenLines();
    static QStringList untouchedLines();
    // The alert's question is shown; its answers close it.
    Q_INVOKABLE void askForget();
    // Forgets what was learned, once, while the question is open; closes it.
    Q_INVOKABLE void confirmForget();
    Q_INVOKABLE void cancelForget();
    Q_INVOKABLE void askStartOver();
    // Closes the sheet, then starts over, once, while the sheet is open.
    Q_INVOKABLE void confirmStartOver();
    Q_INVOKABLE void cancelStartOver();

signals:
    void controllerChanged();
    void confirmingChanged();

private:
    void setConfirming(bool& flag, bool on);

    QPointer<AppController> controller_;
    bool confirmingForget_ = false;
    bool confirmingStartOver_ = false;
};

}  // namespace qv

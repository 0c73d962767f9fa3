#pragma once
// The note at the foot of the settings: what leaves the computer. While hosted re-ranking is on
// (the build offers it, the user chose it and a key is found), it says what is sent; it follows
// the choice and the key's status. PrivacyNote.qml lays it out.
//
// Thread rules: main thread only.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "controller/AppController.h"
#include "services/Preferences.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class PrivacyNoteModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::AppController* controller READ controller WRITE setController
                   NOTIFY servicesChanged)
    Q_PROPERTY(qv::Preferences* preferences READ preferences WRITE setPreferences
                   NOTIFY servicesChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)

public:
    explicit PrivacyNoteModel(QObject* parent = nullptr);

    // The key's status is the controller's; the choice the preferences'.
    AppController* controller() const { return controller_; }
    void setController(AppController* controller);
    Preferences* preferences() const { return preferences_; }
    void setPreferences(Preferences* preferences);

    // True when close calls may go to the hosted model.
    bool hostedRerankingOn() const;
    QString text() const;

signals:
    void servicesChanged();
    void textChanged();

private:
    friend struct ServiceWiring;
    bool ready() const { return controller_ && preferences_; }
    void unwire();
    void wire();

    QPointer<AppController> controller_;
    QPointer<Preferences> preferences_;
};

}  // namespace qv

#pragma once
// The Updates section of the settings beyond its switch (which UpdatesSection.qml binds to the
// preferences directly): the version, when the last check ran, a check by hand, what a check
// found, and the automatic checks' detail, over the application's update checker
// (services/Updates.h). The checker only tells of a newer version and links to its download page;
// nothing is installed by the application.
//
// Thread rules: main thread only.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "services/Updates.h"
#include "support/Clock.h"

namespace qv {

// Not final: QML makes its instances through a subclass of its own.
class UpdatesSectionModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qv::Updates* updates READ updates WRITE setUpdates NOTIFY updatesChanged)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString lastCheckedText READ lastCheckedText NOTIFY updateStateChanged)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY updateStateChanged)
    Q_PROPERTY(QString automaticChecksDetail READ automaticChecksDetail NOTIFY updatesChanged)
    Q_PROPERTY(QString updateOutcome READ updateOutcome NOTIFY updateStateChanged)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY updateStateChanged)

public:
    explicit UpdatesSectionModel(QObject* parent = nullptr);

    // The application's update checker; without one, nothing can be checked.
    Updates* updates() const { return updates_; }
    void setUpdates(Updates* updates);
    // Replaces the system clock (the time of the last update check is told against it).
    void setClock(std::shared_ptr<const Clock> clock);

    // "Wendix " and the application's version, "1.0" when it has none.
    static QString versionLine();
    // "Not checked yet" without a check; "Checked just now" under a minute ago or for a time
    // after `now`; else "Checked " and how long ago.
    static QString lastCheckedText(const QDateTime& lastChecked, TimePoint now);
    QString lastCheckedText() const;
    bool canCheck() const;
    QString automaticChecksDetail() const;
    // What the last check found, while it is news: a check the user started (running or
    // finished), or a newer version found by any check; empty otherwise.
    QString updateOutcome() const;
    bool updateAvailable() const;
    Q_INVOKABLE void checkForUpdates();
    Q_INVOKABLE void openDownloadPage() const;

signals:
    void updatesChanged();
    void updateStateChanged();

private:
    QPointer<Updates> updates_;
    std::shared_ptr<const Clock> clock_;
    // Keeps "Checked 5 minutes ago" true while the screen stays open.
    QTimer lastCheckedRefresh_;
};

}  // namespace qv

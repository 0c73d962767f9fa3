#pragma once
// The notify-only update checker: it asks a JSON feed (see updateFeed) whether a newer version
// exists and, when one does, says so and links to its download page. Nothing is ever downloaded
// or installed by the application, so there is no "download automatically" choice.
//
// Stored in the preferences (Preferences.h), which it reads and writes through: the feed address,
// whether scheduled checks run (on by default; the choice is the preferences' one, also when
// changed there) and the time of the last check that reached the feed. Scheduled checks run once a day while on, counted from the last
// check; a check that failed is tried again an hour later.
//
// A check fetches the feed with the engine's HTTP client on a thread of its own and publishes the
// outcome on the main thread; an answer larger than 64 KB is no feed and fails the check. One check runs at a time: `canCheck` is false from construction
// until `start`, and while a check runs.
//
// Thread rules: main thread; the fetch runs on a worker thread and touches nothing of the object.

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

#include "support/Clock.h"

namespace qv {

class Preferences;

class Updates final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its update checker at start-up.")
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(QDateTime lastChecked READ lastChecked NOTIFY lastCheckedChanged)
    Q_PROPERTY(bool automaticallyChecks READ automaticallyChecks WRITE setAutomaticallyChecks
                   NOTIFY automaticallyChecksChanged)
    Q_PROPERTY(QString feedHost READ feedHost CONSTANT)
    Q_PROPERTY(QString currentVersion READ currentVersion CONSTANT)
    Q_PROPERTY(Outcome outcome READ outcome NOTIFY outcomeChanged)
    Q_PROPERTY(QString outcomeText READ outcomeText NOTIFY outcomeChanged)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY outcomeChanged)
    Q_PROPERTY(QUrl downloadPage READ downloadPage NOTIFY outcomeChanged)
    Q_PROPERTY(bool lastCheckByUser READ lastCheckByUser NOTIFY outcomeChanged)

public:
    enum class Outcome { none, checking, upToDate, available, failed };
    Q_ENUM(Outcome)

    // A checker over `preferences` (which must outlive it) for the running `currentVersion`.
    Updates(Preferences& preferences, QString currentVersion,
            std::shared_ptr<const Clock> clock = std::make_shared<SystemClock>(),
            QObject* parent = nullptr);
    ~Updates() override;

    bool canCheck() const { return started_ && outcome_ != Outcome::checking; }
    QDateTime lastChecked() const;  // invalid before the first check
    bool automaticallyChecks() const;
    void setAutomaticallyChecks(bool on);
    QString feedHost() const;  // the host of the feed address, for the settings text
    QString currentVersion() const { return currentVersion_; }
    Outcome outcome() const { return outcome_; }
    QString outcomeText() const { return outcomeText_; }
    QString latestVersion() const { return latestVersion_; }
    QUrl downloadPage() const { return downloadPage_; }
    bool lastCheckByUser() const { return lastCheckByUser_; }

    // Makes checks possible and, while scheduled checks are on, schedules the next one.
    Q_INVOKABLE void start();
    // A check the user asked for; nothing while checks are not possible.
    Q_INVOKABLE void checkForUpdates();
    // Opens the download page of the newer version in the browser; nothing without one.
    Q_INVOKABLE void openDownloadPage() const;

    // Delays of the schedule, in milliseconds.
    static constexpr qint64 dailyInterval = 24LL * 60 * 60 * 1000;
    static constexpr qint64 retryInterval = 60LL * 60 * 1000;

signals:
    void canCheckChanged();
    void lastCheckedChanged();
    void automaticallyChecksChanged();
    void outcomeChanged();
    // A check finished (whatever its outcome).
    void checkFinished();

private:
    struct Mailbox;
    struct Result;

    void check(bool byUser);
    void finish(const Result& result);
    void schedule(qint64 delayMs);
    void scheduleFromLastCheck();
    QUrl feedAddress() const;

    Preferences& preferences_;
    QString currentVersion_;
    std::shared_ptr<const Clock> clock_;
    std::shared_ptr<Mailbox> mailbox_;
    QTimer timer_;
    bool started_ = false;
    Outcome outcome_ = Outcome::none;
    QString outcomeText_;
    QString latestVersion_;
    QUrl downloadPage_;
    bool lastCheckByUser_ = false;
};

}  // namespace qv

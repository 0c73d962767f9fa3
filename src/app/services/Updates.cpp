/*
 * Runs update checks on request or by timer and publishes their outcome through signals. A check
 * moves the state to checking, fetches and parses the feed on a detached thread, and queues the
 * result back to the object's own thread, where finish sets the outcome and the next scheduled
 * check. The mailbox shared with the thread is the only way back to the object, and its mutex
 * orders a late result against destruction. Checks on request need start to have been called
 * first.
 */
#include "services/Updates.h"

#include <QDesktopServices>
#include <mutex>
#include <thread>

#include "services/UpdateFeed.h"
#include "platform/Http.h"
#include "services/Preferences.h"

namespace qv {
namespace {

// The feed names one version and its page: a few hundred bytes. A larger answer is not the feed.
constexpr std::size_t maxFeedBytes = 64 * 1024;

// The reason lands in the middle of a sentence, so it should come without a closing full stop.
QString describeFailure(const QString& reason) {
    return QStringLiteral("Wendix couldn't check for updates: ") + reason + QLatin1Char('.');
}

}  // namespace

// Where a worker hands its result back; emptied when the checker goes away, so a late result is
// dropped instead of reaching a destroyed object.
struct Updates::Mailbox {
    // Guards receiver, which the worker reads and the destructor clears.
    std::mutex mutex;
    Updates* receiver = nullptr;
};

// Holds either a release or a problem text; finish treats a missing release as failure.
struct Updates::Result {
    bool byUser = false;
    std::optional<UpdateFeed::Release> release;
    QString problem;  // set when the check failed
};

Updates::Updates(Preferences& preferences, QString currentVersion,
                 std::shared_ptr<const Clock> clock, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      currentVersion_(std::move(currentVersion)),
      clock_(std::move(clock)),
      mailbox_(std::make_shared<Mailbox>()) {
    mailbox_->receiver = this;
    timer_.setSingleShot(true);
    // The setting is read again when the timer fires, so a check never starts from it while
    // automatic checks are off.
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (automaticallyChecks()) check(false);
    });
    connect(&preferences_, &Preferences::automaticallyChecksForUpdatesChanged, this,
            &Updates::automaticallyChecksChanged);
    // Turning checks off drops the pending one. Turning them on counts from the last check, but
    // not before start has been called.
    connect(&preferences_, &Preferences::automaticallyChecksForUpdatesChanged, this, [this] {
        if (!automaticallyChecks()) {
            timer_.stop();
        } else if (started_) {
            scheduleFromLastCheck();
        }
    });
}

Updates::~Updates() {
    // Waits for a worker that is just posting its result. Whatever was queued before this is
    // discarded by Qt when the object is destroyed; later results find no receiver.
    const std::lock_guard lock(mailbox_->mutex);
    mailbox_->receiver = nullptr;
}

QDateTime Updates::lastChecked() const {
    const std::optional<TimePoint> time = preferences_.get(Settings::lastUpdateCheck);
    // The invalid date stands for no check so far, which scheduleFromLastCheck turns into a check
    // without delay.
    if (!time) return {};
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time->time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(ms.count());
}

bool Updates::automaticallyChecks() const {
    return preferences_.automaticallyChecksForUpdates();
}

void Updates::setAutomaticallyChecks(bool on) {
    preferences_.setAutomaticallyChecksForUpdates(on);
}

QUrl Updates::feedAddress() const {
    return QUrl(QString::fromStdString(preferences_.get(Settings::updateFeedURL)));
}

QString Updates::feedHost() const { return feedAddress().host(); }

void Updates::start() {
    if (started_) return;
    // Set before the signal, because canCheck reads it when listeners ask.
    started_ = true;
    emit canCheckChanged();
    if (automaticallyChecks()) scheduleFromLastCheck();
}

void Updates::checkForUpdates() {
    if (canCheck()) check(true);
}

void Updates::openDownloadPage() const {
    // An empty page address fails this test, so nothing opens unless a newer version was found.
    if (UpdateFeed::isAllowedDownloadLink(downloadPage_)) QDesktopServices::openUrl(downloadPage_);
}

void Updates::schedule(qint64 delayMs) {
    timer_.start(std::chrono::milliseconds(std::max<qint64>(0, delayMs)));
}

void Updates::scheduleFromLastCheck() {
    const QDateTime last = lastChecked();
    if (!last.isValid()) {
        schedule(0);
        return;
    }
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         clock_->now().time_since_epoch())
                         .count();
    // With the last check 10 hours ago the wait is 14 hours. At 30 hours ago the result is minus 6
    // hours, which schedule raises to 0, so the check runs as soon as the event loop allows.
    schedule(last.toMSecsSinceEpoch() + dailyInterval - now);
}

void Updates::check(bool byUser) {
    // A pending scheduled check is dropped, as finish sets the next one.
    timer_.stop();
    outcome_ = Outcome::checking;
    outcomeText_ = QStringLiteral("Checking for updates…");
    // The previous version and link are cleared so that they aren't offered while the new answer
    // is awaited.
    latestVersion_.clear();
    downloadPage_.clear();
    lastCheckByUser_ = byUser;
    emit outcomeChanged();
    emit canCheckChanged();

    const QUrl address = feedAddress();
    if (!UpdateFeed::isAllowedFeedAddress(address)) {
        // A refused address fails at once through the same finish, so listeners see the usual
        // signals and the retry is scheduled.
        finish(Result{byUser, std::nullopt,
                      QStringLiteral("the update feed's address is not a secure (https) address")});
        return;
    }
    HttpRequest request;
    request.url = address.toString(QUrl::FullyEncoded).toStdString();
    request.method = "GET";
    request.headers = {{"Accept", "application/json"}};
    request.deadline = std::chrono::seconds(20);
    request.maxResponseBytes = maxFeedBytes;
    // The thread gets copies and a share of the mailbox, never the object itself, so the object
    // may be destroyed during the fetch.
    std::thread([mailbox = mailbox_, request = std::move(request), byUser] {
        Result result{byUser, std::nullopt, {}};
        try {
            const HttpResponse response = Http::send(request);
            if (response.status != 200) {
                result.problem = QStringLiteral("the update feed answered with status %1")
                                     .arg(response.status);
            } else {
                // When parsing fails, the release stays empty and the problem holds the reason.
                result.release = UpdateFeed::parse(QByteArray::fromStdString(response.body),
                                                   &result.problem);
            }
        } catch (const HttpTransportError& error) {
            result.problem = QString::fromStdString(error.what());
        }
        // The lock is held until the call is queued, so the receiver can't be destroyed between
        // the test and the posting.
        const std::lock_guard lock(mailbox->mutex);
        if (Updates* receiver = mailbox->receiver) {
            QMetaObject::invokeMethod(
                receiver, [receiver, result] { receiver->finish(result); }, Qt::QueuedConnection);
        }
    }).detach();
}

void Updates::finish(const Result& result) {
    lastCheckByUser_ = result.byUser;
    if (!result.release) {
        outcome_ = Outcome::failed;
        outcomeText_ = describeFailure(result.problem);
    } else {
        // Only a readable feed counts as a check. After a failure the older time stays, and a
        // later start counts from that.
        preferences_.set(Settings::lastUpdateCheck, clock_->now());
        emit lastCheckedChanged();
        // An equal or older version in the feed reports the current one as the newest.
        if (UpdateFeed::compareVersions(result.release->version, currentVersion_) > 0) {
            outcome_ = Outcome::available;
            latestVersion_ = result.release->version;
            downloadPage_ = result.release->url;
            outcomeText_ = QStringLiteral("Wendix %1 is available. You have %2.")
                               .arg(latestVersion_, currentVersion_);
        } else {
            outcome_ = Outcome::upToDate;
            outcomeText_ = QStringLiteral("Wendix %1 is the newest version.").arg(currentVersion_);
        }
    }
    emit outcomeChanged();
    emit canCheckChanged();
    if (started_ && automaticallyChecks()) {
        // A failure is retried after an hour, other outcomes after a day, and this also applies
        // after a check the user asked for.
        schedule(outcome_ == Outcome::failed ? retryInterval : dailyInterval);
    }
    emit checkFinished();
}

}  // namespace qv

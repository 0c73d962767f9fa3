/*
 * Turns the update checker's state into the texts and flags of the settings screen. The getters
 * keep no copies: they read the checker and the clock when asked. The checker's signals, a
 * repeating timer and a new clock all end in `updateStateChanged`, which makes the bindings read
 * again. The checker is held by a QPointer that turns null when the checker is destroyed, so each
 * use tests it first.
 */
#include "models/UpdatesSectionModel.h"

#include <QCoreApplication>

#include "support/RelativeTime.h"

namespace qv {
namespace {

// How often the time of the last update check is told again while the screen is open.
constexpr int lastCheckedRefreshMs = 30 * 1000;

}  // namespace

UpdatesSectionModel::UpdatesSectionModel(QObject* parent)
    : QObject(parent), clock_(std::make_shared<SystemClock>()) {
    lastCheckedRefresh_.setInterval(lastCheckedRefreshMs);
    // The relative time grows old without any change in the checker, so the timer alone has to
    // make the views ask for it again.
    connect(&lastCheckedRefresh_, &QTimer::timeout, this,
            &UpdatesSectionModel::updateStateChanged);
    lastCheckedRefresh_.start();
}

void UpdatesSectionModel::setUpdates(Updates* updates) {
    if (updates_ == updates) return;
    // Without this the old checker would go on triggering refreshes for a state that is no longer
    // shown.
    if (updates_) disconnect(updates_, nullptr, this, nullptr);
    updates_ = updates;
    if (updates_) {
        for (const auto signal :
             {&Updates::canCheckChanged, &Updates::lastCheckedChanged, &Updates::outcomeChanged})
            connect(updates_, signal, this, &UpdatesSectionModel::updateStateChanged);
    }
    emit updatesChanged();
    emit updateStateChanged();
}

void UpdatesSectionModel::setClock(std::shared_ptr<const Clock> clock) {
    clock_ = std::move(clock);
    emit updateStateChanged();
}

QString UpdatesSectionModel::versionLine() {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("Wendix ") + (version.isEmpty() ? QStringLiteral("1.0") : version);
}

QString UpdatesSectionModel::lastCheckedText(const QDateTime& lastChecked, TimePoint now) {
    if (!lastChecked.isValid()) return QStringLiteral("Not checked yet");
    const TimePoint then{std::chrono::milliseconds(lastChecked.toMSecsSinceEpoch())};
    // A check 59 s ago passes, as does one stamped after `now`; at exactly 60 s `then` equals the
    // bound and the relative phrase is used.
    if (then > now - std::chrono::seconds(60)) return QStringLiteral("Checked just now");
    return QStringLiteral("Checked ") +
           QString::fromStdString(RelativeTime::phrase(then, now, RelativeTime::Style::numeric));
}

QString UpdatesSectionModel::lastCheckedText() const {
    return lastCheckedText(updates_ ? updates_->lastChecked() : QDateTime(), clock_->now());
}

bool UpdatesSectionModel::canCheck() const {
    return updates_ && updates_->canCheck();
}

QString UpdatesSectionModel::automaticChecksDetail() const {
    const QString host = updates_ ? updates_->feedHost() : QString();
    return QStringLiteral("Once a day, it asks ") + host +
           QStringLiteral(" whether there's a new version.");
}

QString UpdatesSectionModel::updateOutcome() const {
    if (!updates_) return {};
    const Updates::Outcome outcome = updates_->outcome();
    if (outcome == Updates::Outcome::available) return updates_->outcomeText();
    // Any other outcome of an automatic check falls through to the empty text.
    if (outcome != Updates::Outcome::none && updates_->lastCheckByUser())
        return updates_->outcomeText();
    return {};
}

bool UpdatesSectionModel::updateAvailable() const {
    return updates_ && updates_->outcome() == Updates::Outcome::available;
}

void UpdatesSectionModel::checkForUpdates() {
    // A call while `canCheck` is false is ignored.
    if (canCheck()) updates_->checkForUpdates();
}

void UpdatesSectionModel::openDownloadPage() const {
    if (updates_) updates_->openDownloadPage();
}

}  // namespace qv

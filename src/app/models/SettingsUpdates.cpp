// The Updates section: the version, when the last check ran, a check by hand, the automatic
// checks switch and what a check found. The checker only tells of a newer version and links to
// its download page; nothing is installed by the application.

#include "models/SettingsScreenModel.h"
#include "support/RelativeTime.h"

namespace qv {

void SettingsScreenModel::setUpdates(Updates* updates) {
    if (updates_ == updates) return;
    // Drops every connection from the old checker to this model; otherwise a replaced checker
    // would go on announcing rows that no longer read from it.
    if (updates_) disconnect(updates_, nullptr, this, nullptr);
    updates_ = updates;
    if (updates_) {
        // The four signals can stand in one list because they have the same type. Each of them
        // announces all the update rows together.
        for (const auto signal : {&Updates::canCheckChanged, &Updates::lastCheckedChanged,
                                  &Updates::automaticallyChecksChanged, &Updates::outcomeChanged})
            connect(updates_, signal, this, &SettingsScreenModel::updateStateChanged);
    }
    // Two signals, because the checker itself and the sentence naming its host hang on
    // updatesChanged, while the other rows hang on updateStateChanged. Both are emitted for a null
    // checker too, so the rows fall back.
    emit updatesChanged();
    emit updateStateChanged();
}

QString SettingsScreenModel::lastCheckedText(const QDateTime& lastChecked, TimePoint now) {
    if (!lastChecked.isValid()) return QStringLiteral("Not checked yet");
    const TimePoint then{std::chrono::milliseconds(lastChecked.toMSecsSinceEpoch())};
    // A check 59 seconds ago passes this test; one exactly 60 seconds ago goes on to the phrase. A
    // time ahead of the clock passes as well, so the phrase is never asked about a negative age.
    if (then > now - std::chrono::seconds(60)) return QStringLiteral("Checked just now");
    return QStringLiteral("Checked ") +
           QString::fromStdString(RelativeTime::phrase(then, now, RelativeTime::Style::numeric));
}

QString SettingsScreenModel::lastCheckedText() const {
    // Without a checker the invalid date yields the "Not checked yet" text.
    return lastCheckedText(updates_ ? updates_->lastChecked() : QDateTime(), clock_->now());
}

bool SettingsScreenModel::canCheck() const {
    return updates_ && updates_->canCheck();
}

bool SettingsScreenModel::automaticChecks() const {
    return updates_ && updates_->automaticallyChecks();
}

QString SettingsScreenModel::automaticChecksDetail() const {
    const QString host = updates_ ? updates_->feedHost() : QString();
    return QStringLiteral("Once a day, it asks ") + host +
           QStringLiteral(" whether there's a new version.");
}

QString SettingsScreenModel::updateOutcome() const {
    if (!updates_) return {};
    const Updates::Outcome outcome = updates_->outcome();
    // A newer version is told whoever started the check. Any other outcome needs
    // lastCheckByUser(), so an automatic check that found nothing newer stays silent.
    if (outcome == Updates::Outcome::available) return updates_->outcomeText();
    if (outcome != Updates::Outcome::none && updates_->lastCheckByUser())
        return updates_->outcomeText();
    return {};
}

bool SettingsScreenModel::updateAvailable() const {
    return updates_ && updates_->outcome() == Updates::Outcome::available;
}

void SettingsScreenModel::checkForUpdates() {
    // canCheck() is false without a checker, so it also guards the dereference.
    if (canCheck()) updates_->checkForUpdates();
}

void SettingsScreenModel::setAutomaticChecks(bool on) {
    // Nothing is emitted here; the switch follows the checker's own automaticallyChecksChanged,
    // forwarded in setUpdates().
    if (updates_) updates_->setAutomaticallyChecks(on);
}

void SettingsScreenModel::openDownloadPage() const {
    if (updates_) updates_->openDownloadPage();
}

}  // namespace qv

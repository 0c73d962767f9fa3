// Start fresh: forgetting what was learned and starting over completely, each behind one
// confirmation that runs its reset at most once.

#include "models/SettingsScreenModel.h"

namespace qv {

QString SettingsScreenModel::startOverDetail() {
    return QStringLiteral(
        "All of that, plus the Activity log and every setting. Like the day you installed it.");
}

QStringList SettingsScreenModel::forgottenLines() {
    return {QStringLiteral("Everything it learned about your folders"),
            QStringLiteral("Folders you hid, and recent folders"),
            QStringLiteral("Activity, so past filings can't be undone from Wendix"),
            QStringLiteral("Every setting, appearance and watched folders included"),
            QStringLiteral("The list of files waiting to be filed, and crash reports")};
}

QStringList SettingsScreenModel::untouchedLines() {
    return {QStringLiteral("Every file, exactly where it is"),
            QStringLiteral("Every folder on your computer, drives and clouds")};
}

// Both confirmations go through here, with `flag` bound to one of the two members. They share one
// signal, and asking for or cancelling what already stands in that state emits nothing.
void SettingsScreenModel::setConfirming(bool& flag, bool on) {
    if (flag == on) return;
    flag = on;
    emit confirmingChanged();
}

void SettingsScreenModel::askForget() {
    setConfirming(confirmingForget_, true);
}

void SettingsScreenModel::confirmForget() {
    if (!confirmingForget_) return;
    // The flag is cleared before the reset runs, so a second confirm, even one arriving from a
    // slot of confirmingChanged, returns at the check above. The question also closes when the
    // services are not all set.
    setConfirming(confirmingForget_, false);
    if (!ready()) return;
    controller_->forgetLearned();
    // The never-suggest rows are built from the stored list, so they are announced only after the
    // reset has returned.
    emit neverSuggestChanged();
}

void SettingsScreenModel::cancelForget() {
    setConfirming(confirmingForget_, false);
}

void SettingsScreenModel::askStartOver() {
    setConfirming(confirmingStartOver_, true);
}

void SettingsScreenModel::confirmStartOver() {
    if (!confirmingStartOver_) return;
    setConfirming(confirmingStartOver_, false);
    if (!ready()) return;
    controller_->startOver();
    // Both follow the reset: Full Disk Access is tested again, then the watching rows are
    // announced so that they are read from what the reset left.
    load();
    emit watchingChanged();
}

void SettingsScreenModel::cancelStartOver() {
    setConfirming(confirmingStartOver_, false);
}

}  // namespace qv

/*
 * Holds two independent yes-or-no questions, forgetting and starting over, each as a flag that its
 * ask method raises and its confirm or cancel method lowers. A confirmation reaches the controller
 * only while its flag is up. The texts are fixed lists for the view to lay out.
 */
#include "models/StartFreshModel.h"

namespace qv {

StartFreshModel::StartFreshModel(QObject* parent) : QObject(parent) {}

void StartFreshModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    controller_ = controller;
    emit controllerChanged();
}

QString StartFreshModel::startOverDetail() {
    return QStringLiteral(
        "All of that, plus the Activity log and every setting. Like the day you installed it.");
}

QStringList StartFreshModel::forgottenLines() {
    return {QStringLiteral("Everything it learned about your folders"),
            QStringLiteral("Folders you hid, and recent folders"),
            QStringLiteral("Activity, so past filings can't be undone from Wendix"),
            QStringLiteral("Every setting, appearance and watched folders included"),
            QStringLiteral("The list of files waiting to be filed, and crash reports")};
}

QStringList StartFreshModel::untouchedLines() {
    return {QStringLiteral("Every file, exactly where it is"),
            QStringLiteral("Every folder on your computer, drives and clouds")};
}

// Takes the flag by reference so that both questions share one path. `confirmingChanged` serves
// both properties and is sent only on a real change, so asking twice is silent.
void StartFreshModel::setConfirming(bool& flag, bool on) {
    if (flag == on) return;
    flag = on;
    emit confirmingChanged();
}

void StartFreshModel::askForget() {
    setConfirming(confirmingForget_, true);
}

void StartFreshModel::confirmForget() {
    // A second confirmation, such as from a double click, finds the flag already lowered and stops
    // here.
    if (!confirmingForget_) return;
    setConfirming(confirmingForget_, false);
    if (controller_) controller_->forgetLearned();
}

void StartFreshModel::cancelForget() {
    setConfirming(confirmingForget_, false);
}

void StartFreshModel::askStartOver() {
    setConfirming(confirmingStartOver_, true);
}

void StartFreshModel::confirmStartOver() {
    if (!confirmingStartOver_) return;
    // Lowered before the controller runs, so the question is closed by the time the reset starts
    // and a confirmation arriving during it does nothing.
    setConfirming(confirmingStartOver_, false);
    if (controller_) controller_->startOver();
}

void StartFreshModel::cancelStartOver() {
    setConfirming(confirmingStartOver_, false);
}

}  // namespace qv

/*
 * Tests whether the user's folders can be read, derives the view's texts and steps from the
 * result, and passes the footer's choices to the controller. The constructor tests once and starts
 * the timer only if access is not seen; `poll` then repeats the test until it succeeds. Changes of
 * state go out through `stateChanged`, which also remakes the steps. The controller's signal sets
 * `ended_`, after which the actions that would finish onboarding do nothing.
 */
#include "models/OnboardingModel.h"

#include <QDesktopServices>

#include "controller/AppController.h"
#include "places/DiskAccess.h"

namespace qv {

OnboardingModel::OnboardingModel(QObject* parent)
    : OnboardingModel([] { return DiskAccess::hasFullDiskAccess(); }, parent) {}

OnboardingModel::OnboardingModel(std::function<bool()> probe, QObject* parent)
    : QObject(parent),
      probe_(std::move(probe)),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      steps_({{"number", [](const Step& step) { return QVariant(step.number); }},
              {"title", [](const Step& step) { return QVariant(step.title); }},
              {"detail", [](const Step& step) { return QVariant(step.detail); }},
              {"done", [](const Step& step) { return QVariant(step.done); }}},
             this) {
    // Connected before any outside listener can be. Qt calls slots in the order they were
    // connected, so the rows are already remade when later listeners hear `stateChanged`.
    connect(this, &OnboardingModel::stateChanged, this, &OnboardingModel::makeSteps);
    // This first result is stored without a signal, so the rows have to be made by a direct call.
    granted_ = probe_();
    makeSteps();
    poll_.setInterval(pollInterval);
    // Qt's default coarse timer may stray by about 5 percent, 50 ms at this interval.
    poll_.setTimerType(Qt::PreciseTimer);
    connect(&poll_, &QTimer::timeout, this, &OnboardingModel::poll);
    if (!granted_) poll_.start();
}

AppController* OnboardingModel::controller() const { return controller_; }

void OnboardingModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    // Without this, the former controller could still set `ended_` through the lambda below.
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        // Only a change seen while connected counts. Nothing clears `ended_`, so if onboarding
        // begins again, this view still neither starts nor finishes it.
        connect(controller_, &AppController::onboardingActiveChanged, this, [this] {
            if (!controller_->onboardingActive()) ended_ = true;
        });
    }
    emit controllerChanged();
}

void OnboardingModel::poll() {
    // Access once seen is kept: this returns before the probe, so a later loss of access does not
    // bring the steps back.
    if (granted_) return;
    if (!probe_()) return;
    granted_ = true;
    poll_.stop();
    emit stateChanged();
}

QString OnboardingModel::caption() { return QStringLiteral("Welcome to Wendix"); }

QString OnboardingModel::headline() const {
    return granted_ ? QStringLiteral("That's it. It can file anywhere.")
                    : QStringLiteral("It can't read your folders yet.");
}

QString OnboardingModel::explanation() const {
    return granted_
               ? QStringLiteral(
                     "Wendix files into any folder on your computer, your clouds and your drives. "
                     "All it needs is to read your home folder and Downloads, and it can.")
               : QStringLiteral(
                     "Wendix files into any folder on your computer, your clouds and your drives. "
                     "For that it reads your home folder and Downloads, and one of them can't be "
                     "read now.");
}

void OnboardingModel::makeSteps() {
    if (granted_) {
        steps_.update({{1, QStringLiteral("It can read your home folder and Downloads"),
                       QStringLiteral("Linux asks no permission for your own folders, so there "
                                      "is nothing to turn on."),
                       true}});
        return;
    }
    // Before access is seen only the first step can show as done, and it follows
    // `openedSettings_`. The other two stay open until the single finished row replaces all three.
    steps_.update({
        {1, QStringLiteral("Open your home folder"),
         QStringLiteral("The button below shows it in Files."), openedSettings_},
        {2, QStringLiteral("Make sure it and Downloads are yours and readable"),
         QStringLiteral("A folder's properties in Files show its owner and permissions."), false},
        {3, QStringLiteral("Come back. Wendix notices by itself"),
         QStringLiteral("It looks again every second while this window is open."), false},
    });
}

QString OnboardingModel::privacyLine() {
    return QStringLiteral(
        "It opens the file that just landed, and reads the names of your folders and the files in "
        "them. Never your mail or messages, and nothing leaves this computer.");
}

QString OnboardingModel::startTitle() { return QStringLiteral("Start"); }

QString OnboardingModel::downloadsTitle() const {
    return asking_ ? QStringLiteral("Waiting for the system…") : QStringLiteral("Just Downloads");
}

QString OnboardingModel::settingsTitle() const {
    return openedSettings_ ? QStringLiteral("Open it again") : QStringLiteral("Open home folder");
}

void OnboardingModel::start() {
    if (controller_ && !ended_) controller_->startFromOnboarding();
}

void OnboardingModel::justDownloads() {
    if (asking_ || ended_ || !controller_) return;
    // Set before the request goes out. If the answer came within the call itself, setting it
    // afterwards would leave the view waiting for good.
    setAsking(true);
    controller_->requestDownloadsAccess(
        [view = QPointer<OnboardingModel>(this)](bool) {
            if (view) view->downloadsAnswered();
        });
}

void OnboardingModel::downloadsAnswered() {
    setAsking(false);
    // Tested again because onboarding may have ended, or the controller been destroyed, during the
    // wait. `asking_` is cleared first so that the button's title recovers in those cases too.
    if (ended_ || !controller_) return;
    controller_->finishOnboarding();
}

void OnboardingModel::openSettings() {
    // Only the first press changes the title and the first step; later presses just open the
    // folder again. The flag records the press, not whether anything opened.
    if (!openedSettings_) {
        openedSettings_ = true;
        emit stateChanged();
    }
    openUrl_(QUrl(QString::fromStdString(DiskAccess::settingsURL())));
}

void OnboardingModel::pressDefault() {
    if (granted_) {
        start();
    } else if (!ended_) {
        openSettings();
    }
}

void OnboardingModel::setAsking(bool asking) {
    if (asking_ == asking) return;
    asking_ = asking;
    emit stateChanged();
}

}  // namespace qv

#include "models/OnboardingModel.h"

#include <QDesktopServices>

#include "controller/AppController.h"
#include "places/DiskAccess.h"

namespace qv {
namespace {

QVariantMap step(int number, const char* title, const char* detail, bool done) {
    return {{QStringLiteral("number"), number},
            {QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("detail"), QString::fromUtf8(detail)},
            {QStringLiteral("done"), done}};
}

}  // namespace

OnboardingModel::OnboardingModel(QObject* parent)
    : OnboardingModel([] { return DiskAccess::hasFullDiskAccess(); }, parent) {}

OnboardingModel::OnboardingModel(std::function<bool()> probe, QObject* parent)
    : QObject(parent),
      probe_(std::move(probe)),
      openUrl_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    granted_ = probe_();
    poll_.setInterval(pollInterval);
    poll_.setTimerType(Qt::PreciseTimer);
    connect(&poll_, &QTimer::timeout, this, &OnboardingModel::poll);
    if (!granted_) poll_.start();
}

AppController* OnboardingModel::controller() const { return controller_; }

QObject* OnboardingModel::controllerObject() const { return controller_; }

void OnboardingModel::setControllerObject(QObject* controller) {
    setController(qobject_cast<AppController*>(controller));
}

void OnboardingModel::setController(AppController* controller) {
    if (controller_ == controller) return;
    if (controller_) disconnect(controller_, nullptr, this, nullptr);
    controller_ = controller;
    if (controller_) {
        connect(controller_, &AppController::onboardingActiveChanged, this, [this] {
            if (!controller_->onboardingActive()) ended_ = true;
        });
    }
    emit controllerChanged();
}

void OnboardingModel::poll() {
    if (granted_) return;
    if (!probe_()) return;
    granted_ = true;
    poll_.stop();
    emit stateChanged();
}

QString OnboardingModel::caption() { return QStringLiteral("Welcome to Wendix"); }

QString OnboardingModel::headline() const {
    return granted_ ? QStringLiteral("That's it. It can file anywhere.")
                    : QStringLiteral("One switch, and it can file anywhere.");
}

QString OnboardingModel::explanation() {
    return QStringLiteral(
        "Wendix files into any folder on your computer, your clouds and your drives. The system "
        "keeps that behind one switch called Full Disk Access. You turn it on once, and it never "
        "asks again.");
}

QVariantList OnboardingModel::steps() const {
    return {
        step(1, "It opens the right page in Settings", "Privacy & Security, Full Disk Access",
             openedSettings_ || granted_),
        step(2, "Come back. Wendix notices by itself",
             "If the system offers to quit and reopen Wendix, say yes. That's normal.", granted_),
    };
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
    return openedSettings_ ? QStringLiteral("Open it again") : QStringLiteral("Open Settings");
}

void OnboardingModel::start() {
    if (controller_ && !ended_) controller_->startFromOnboarding();
}

void OnboardingModel::justDownloads() {
    if (asking_ || ended_ || !controller_) return;
    setAsking(true);
    controller_->requestDownloadsAccess(
        [view = QPointer<OnboardingModel>(this)](bool) {
            if (view) view->downloadsAnswered();
        });
}

void OnboardingModel::downloadsAnswered() {
    setAsking(false);
    if (ended_ || !controller_) return;
    controller_->finishOnboarding();
}

void OnboardingModel::openSettings() {
    if (!openedSettings_) {
        openedSettings_ = true;
        emit stateChanged();
    }
    openUrl_(QUrl(QString::fromStdString(DiskAccess::settingsURL())));
}

void OnboardingModel::setAsking(bool asking) {
    if (asking_ == asking) return;
    asking_ = asking;
    emit stateChanged();
}

}  // namespace qv

// The windows and the tray item as the controller drives them: the tray choice, showing the main
// and onboarding windows, finishing onboarding, and the main window's frame appearance.

#include <QPointer>

#include "controller/AppController.h"

namespace qv {

bool AppController::showMenuBarItem() const {
    return preferences_.get(Settings::showMenuBarItem);
}

void AppController::setShowMenuBarItem(bool on) {
    preferences_.set(Settings::showMenuBarItem, on);
    if (on) {
        installTrayItem();
    } else {
        desktop_.tray.remove();
    }
    emit menuBarItemChanged();
}

void AppController::presentMainWindow() {
    windowWanted_ = true;
    desktop_.window.present(true);
}

void AppController::presentOnboarding() {
    if (!onboardingActive_) {
        onboardingActive_ = true;
        emit onboardingActiveChanged();
    }
    desktop_.onboarding.setCloseHandler([guard = QPointer<AppController>(this)] {
        if (guard) guard->finishOnboarding();
    });
    desktop_.onboarding.present();
}

void AppController::finishOnboarding() {
    if (onboardingActive_) {
        onboardingActive_ = false;
        emit onboardingActiveChanged();
    }
    if (!onboardingPreview()) preferences_.set(Settings::onboardingDone, true);
    desktop_.onboarding.dismiss();
    presentMainWindow();
}

void AppController::seedStartingPlaces() {
    // While onboarding shows, the user is deciding there whether these are wanted.
    if (onboardingActive_) return;
    index_.addStartingPlaces();
}

void AppController::startFromOnboarding() {
    index_.addStartingPlaces();
    finishOnboarding();
}

void AppController::reopen() {
    if (onboardingActive_) {
        presentOnboarding();
    } else {
        presentMainWindow();
    }
}

void AppController::applyWindowAppearance(bool dark) {
    desktop_.window.setDark(dark);
}

}  // namespace qv

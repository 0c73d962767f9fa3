// The windows as the controller drives them: showing the main and onboarding windows and finishing
// onboarding.

#include <QPointer>

#include "controller/AppController.h"

namespace qv {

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

}  // namespace qv

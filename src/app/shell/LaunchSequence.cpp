#include "shell/LaunchSequence.h"

namespace qv {

void runLaunchSequence(AppController& controller, WindowHost& window, Badge& badge) {
    controller.bootstrap();
    if (controller.settings().get(Settings::showMenuBarItem)) controller.installTrayItem();
    // Onboarding has no window of its own yet: its need is settled (and recorded) all the same,
    // and the main window is what shows.
    controller.needsOnboarding();
    window.present(true);
    controller.setQueueLengthObserver([&badge](int count) { badge.setCount(count); });
}

}  // namespace qv

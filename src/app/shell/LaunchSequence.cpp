#include "shell/LaunchSequence.h"

namespace qv {

void runLaunchSequence(AppController& controller, Badge& badge) {
    controller.bootstrap();
    if (controller.showMenuBarItem()) controller.installTrayItem();
    if (controller.needsOnboarding()) {
        controller.presentOnboarding();
    } else {
        controller.presentMainWindow();
    }
    controller.setQueueLengthObserver([&badge](int count) { badge.setCount(count); });
}

}  // namespace qv

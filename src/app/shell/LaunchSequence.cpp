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
    // The badge tells the number of waiting files from now on, at every change of it (a file
    // joining the back of the queue changes no current file).
    badge.setCount(controller.captureQueue().length());
    QObject::connect(&controller.captureQueue(), &CaptureQueue::queueChanged, &controller,
                     [&controller, &badge] { badge.setCount(controller.captureQueue().length()); });
}

}  // namespace qv

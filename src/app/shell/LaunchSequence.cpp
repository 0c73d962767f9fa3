#include "shell/LaunchSequence.h"

namespace qv {

void runLaunchSequence(AppController& controller, CaptureQueue& queue, Badge& badge) {
    controller.bootstrap();
    if (controller.needsOnboarding()) {
        controller.presentOnboarding();
    } else {
        controller.presentMainWindow();
    }
    // The badge tells the number of waiting files from now on, at every change of it (a file
    // joining the back of the queue changes no current file).
    badge.setCount(queue.length());
    QObject::connect(&queue, &CaptureQueue::queueChanged, &controller,
                     [&queue, &badge] { badge.setCount(queue.length()); });
}

}  // namespace qv

#pragma once
// What happens once the application object runs, in order: the controller starts up (without
// waiting for the stored folder index, which loads on the work queue and fills the window in when
// it arrives), onboarding or the main window is shown, and the launcher badge tells the number of
// waiting files in `queue`, then follows every change of it. (The tray item is there from the
// start when the setting asks for it: see models/Appearance.h.) The badge must outlive the
// controller. Main thread only.

#include "controller/AppController.h"
#include "services/CaptureQueue.h"
#include "services/Desktop.h"

namespace qv {

void runLaunchSequence(AppController& controller, CaptureQueue& queue, Badge& badge);

}  // namespace qv

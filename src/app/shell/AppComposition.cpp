/*
 * Builds the whole set of services in one constructor and passes each one the earlier ones it
 * needs. Both public constructors lead to a private one, which either borrows the caller's
 * preferences or makes its own. From there each service receives references to members already
 * made, with the work queue before all that post to it. Teardown stops the worker first, then lets
 * the members go.
 */
#include "shell/AppComposition.h"

#include <QCoreApplication>

#include <utility>

namespace qv {

AppComposition::AppComposition(EngineServices engine, Preferences& preferences,
                               Environment environment)
    : AppComposition(std::move(engine), &preferences, std::move(environment)) {}

AppComposition::AppComposition(EngineServices engine, Environment environment)
    : AppComposition(std::move(engine), nullptr, std::move(environment)) {}

// Members are initialized in the order the header declares them, so moving a declaration can hand
// a service a reference to one not yet made. engine_ comes first because the own preferences are
// built over its settings. The parts of the environment that are moved out are each used only
// once; folders, layout and the desktop's parts go to several services and are not moved.
AppComposition::AppComposition(EngineServices engine, Preferences* given, Environment environment)
    : engine_(std::move(engine)),
      ownPreferences_(given ? nullptr : std::make_unique<Preferences>(engine_.settings)),
      preferences_(given ? *given : *ownPreferences_),
      appearance_(preferences_,
                  environment.systemAppearance ? std::move(environment.systemAppearance)
                                               : makePortalAppearanceSource(),
                  environment.desktop.window, environment.desktop.tray),
      updates_(preferences_, QCoreApplication::applicationVersion(), engine_.clock),
      work_(std::make_unique<WorkQueue>(workResults_)),
      index_(engine_, preferences_,
             {environment.folders, environment.scheduler, environment.mounts, environment.layout,
              environment.drives},
             *work_),
      watching_(preferences_, environment.folders, environment.desktop.picker),
      queue_(preferences_,
             {environment.folders.inbox, engine_.clock, engine_.mover, environment.desktop.window,
              environment.desktop.trash, environment.desktop.picker, environment.scheduler}),
      suggestions_({engine_.engine, engine_.clock, environment.folders, environment.layout,
                    environment.scheduler, environment.mounts, environment.desktop.picker,
                    std::move(environment.connectFileIndex)},
                   preferences_, index_, watching_, queue_, *work_),
      filing_(engine_, preferences_,
              {environment.folders, environment.scheduler, environment.desktop.trash,
               environment.desktop.viewer},
              index_, watching_, queue_, suggestions_, *work_),
      controller_(engine_, preferences_, environment.folders, environment.desktop, index_,
                  watching_, queue_, suggestions_, filing_, *work_),
      thumbnails_(std::move(environment.thumbnails)),
      views_(controller_, preferences_, appearance_, index_, watching_, queue_, suggestions_,
             filing_, updates_, thumbnails_) {}

// Member order alone would end the services before work_, which is declared ahead of them, while a
// job could still be using them.
AppComposition::~AppComposition() {
    // The worker joins before anything its jobs use goes away; the members then end in the
    // reverse order of their making.
    work_.reset();
}

}  // namespace qv

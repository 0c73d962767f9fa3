#include "models/AppQmlModule.h"

#include "design/DesignModule.h"

// Generated with the module. A static library keeps the registration only when something refers
// to it, so it is called here by name.
void qml_register_types_Quorvantel();

namespace qv {

void registerAppQmlModule(QQmlEngine& engine) {
    static const bool registered = [] {
        qml_register_types_Quorvantel();
        return true;
    }();
    static_cast<void>(registered);
    registerDesignModule(engine);
}

}  // namespace qv

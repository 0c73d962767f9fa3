#include "design/DesignModule.h"

#include <QQmlEngine>

// Generated with the module. A static library keeps the registration only when something refers
// to it, so it is called here by name.
void qml_register_types_Quorvantel_Design();

namespace qv {

void registerDesignModule(QQmlEngine& engine) {
    static const bool registered = [] {
        qml_register_types_Quorvantel_Design();
        return true;
    }();
    static_cast<void>(registered);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
}

}  // namespace qv

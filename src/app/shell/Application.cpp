#include "shell/Application.h"

#include <QCoreApplication>
#include <QQuickStyle>
#include <QUrl>

#include "models/AppQmlModule.h"

namespace qv {

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvantel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANTEL_VERSION));
    // Our own look is drawn on the plain template-based style, so no desktop style leaks in.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

bool loadMainWindow(QQmlApplicationEngine& engine, QObject* controller) {
    registerAppQmlModule(engine);
    if (controller != nullptr)
        engine.setInitialProperties({{QStringLiteral("controller"), QVariant::fromValue(controller)}});
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Quorvantel/qml/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

}  // namespace qv

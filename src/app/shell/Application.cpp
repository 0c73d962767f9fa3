#include "shell/Application.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlError>
#include <QQuickStyle>
#include <QUrl>

#include "design/DesignModule.h"
#include "services/AppLog.h"
#include "shell/AppServices.h"

// Generated with the module. A static library keeps the registration only when something refers
// to it, so it is called here by name.
void qml_register_types_Quorvantel();

namespace qv {

void setApplicationIdentity() {
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvantel"));
    QCoreApplication::setApplicationName(QStringLiteral("Quorvantel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVANTEL_VERSION));
    // Our own look is drawn on the plain template-based style, so no desktop style leaks in.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

void registerAppModule(QQmlEngine& engine) {
    registerDesignModule(engine);
    // Qt.quit() only announces the wish; the application ends once the event loop is back.
    QObject::connect(&engine, &QQmlEngine::quit, QCoreApplication::instance(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    static const bool registered = [] {
        qml_register_types_Quorvantel();
        return true;
    }();
    static_cast<void>(registered);
}

QQuickWindow* createWindow(QQmlEngine& engine, const char* url, AppServices& services) {
    QQmlComponent component(&engine, QUrl(QString::fromLatin1(url)));
    // Creating from a component that failed to load crashes in Qt 6.4; its errors say why.
    QObject* made = component.isReady()
                        ? component.createWithInitialProperties(
                              {{QStringLiteral("services"), QVariant::fromValue(&services)}})
                        : nullptr;
    if (made == nullptr) {
        for (const QQmlError& error : component.errors())
            qCWarning(appLog).noquote() << error.toString();
        return nullptr;
    }
    auto* window = qobject_cast<QQuickWindow*>(made);
    if (window == nullptr) {
        qCWarning(appLog, "%s is not a window", url);
        delete made;
    }
    return window;
}

}  // namespace qv

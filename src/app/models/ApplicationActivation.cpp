/*
 * Listens to Qt's application state signal and passes on only the changes to the active state.
 */
#include "models/ApplicationActivation.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <utility>

namespace qv {

void onApplicationActive(QObject* receiver, std::function<void()> react) {
    auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!application) return;
    // `receiver` is the connection's context: Qt drops the connection when it is destroyed, so
    // `react` may use it.
    QObject::connect(application, &QGuiApplication::applicationStateChanged, receiver,
                     [react = std::move(react)](Qt::ApplicationState state) {
                         if (state == Qt::ApplicationActive) react();
                     });
}

}  // namespace qv

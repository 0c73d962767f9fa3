#pragma once
// Start-up of the user interface: the application's identity, the controls style and the QML
// root. Both are called once, on the main thread: the identity before the QGuiApplication is
// constructed, the root after.

#include <QQmlApplicationEngine>

namespace qv {

// Sets the names under which the application and its settings are known. Call before the
// QGuiApplication is constructed.
void setApplicationIdentity();

// Loads the main QML root into `engine`, handing it `controller` (its `controller` property)
// when one is given. Returns false when the root could not be created (the engine has then
// reported why through Qt's message handler).
bool loadMainWindow(QQmlApplicationEngine& engine, QObject* controller = nullptr);

}  // namespace qv

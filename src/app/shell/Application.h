#pragma once
// Start-up of the user interface: the application's identity, the QML modules and the windows'
// QML roots. All are called on the main thread: the identity before the QGuiApplication is
// constructed, the rest after.

#include <QObject>
#include <QQmlEngine>
#include <QQuickWindow>

namespace qv {

class AppServices;

// Sets the names under which the application and its settings are known, and the controls
// style. Call before the QGuiApplication is constructed.
void setApplicationIdentity();

// Makes the application's QML module (Quorvantel) and the design system's usable by `engine`, and
// lets its QML end the application (Qt.quit(), as the windows' Quit keys call it).
void registerAppModule(QQmlEngine& engine);

// The QML roots of the two windows.
inline constexpr const char* mainWindowUrl = "qrc:/qt/qml/Quorvantel/qml/Main.qml";
inline constexpr const char* onboardingWindowUrl = "qrc:/qt/qml/Quorvantel/qml/OnboardingWindow.qml";

// Creates the window whose QML root is at `url`, handing it `services` (its required `services`
// property). The caller owns the window. Null when it could not be created; the reasons were
// reported through Qt's message handler.
QQuickWindow* createWindow(QQmlEngine& engine, const char* url, AppServices& services);

}  // namespace qv

// The entry point and the one place where the application's services are built and connected.

#include <QGuiApplication>
#include <QQmlApplicationEngine>

#include "design/DesignModule.h"
#include "shell/Application.h"

int main(int argc, char* argv[]) {
    qv::setApplicationIdentity();
    QGuiApplication app(argc, argv);

    QQmlApplicationEngine engine;
    qv::registerDesignModule(engine);
    if (!qv::loadMainWindow(engine)) return 1;
    return QGuiApplication::exec();
}

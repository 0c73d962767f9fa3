// Draws the settings screen in one appearance on the real window system, over a controller in a
// temporary home with a few watch folders (one gone), a folder never suggested and an update check
// a few minutes ago, and saves a picture:
//   settings_screenshot <dusk|light|dark> <out.png> [full|start-over]
// With "full" the window is as tall as every section, so nothing is scrolled away; with
// "start-over" the start-over sheet is open.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <filesystem>

#include "ControllerHarness.h"
#include "models/StartFreshModel.h"
#include "shell/Application.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr,
                     "usage: settings_screenshot <dusk|light|dark> <out.png> [full|start-over]\n");
        return 2;
    }
    const QByteArray mode = argc == 4 ? QByteArray(argv[3]) : QByteArray();

    qv::TestSupport::ControllerHarness h;
    {
        h.make();
        h.preferences().set(qv::Settings::watchFolderPaths,
                         {h.home.folder("home/Scans"), h.home.path("home/Old Projects")});
        h.preferences().set(qv::Settings::neverSuggestPaths, {h.home.folder("home/Documents/Archive")});
        h.preferences().set(qv::Settings::lastUpdateCheck, h.clock->now() - std::chrono::minutes(5));
        h.preferences().set(qv::Settings::reduceSizeByDefault, true);
        h.preferences().set(qv::Settings::reduceTargetMB, 5);
    }
    h.start();
    h.preferences().setAppearance(QString::fromUtf8(argv[1]));
    h.updates().start();

    QQmlApplicationEngine engine;
    qv::registerAppModule(engine);
    engine.setInitialProperties({{QStringLiteral("appearance"), QString::fromUtf8(argv[1])},
                                 {QStringLiteral("services"),
                                  QVariant::fromValue(&h.services())}});
    engine.load(QUrl::fromLocalFile(QStringLiteral(QV_SETTINGS_PREVIEW_QML)));
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return 1;
    const QString out = QString::fromUtf8(argv[2]);
    QTimer::singleShot(800, window, [window, mode] {
        auto* screen = window->findChild<QObject*>(QStringLiteral("settingsScreen"));
        if (mode == "full") {
            window->resize(window->width(),
                           static_cast<int>(screen->property("fullHeight").toReal()));
        } else if (mode == "start-over") {
            screen->findChild<qv::StartFreshModel*>()->askStartOver();
        }
    });
    QTimer::singleShot(2000, window, [window, out] {
        QGuiApplication::exit(window->grabWindow().save(out) ? 0 : 1);
    });
    return QGuiApplication::exec();
}

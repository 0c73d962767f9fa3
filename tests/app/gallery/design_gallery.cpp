// Draws the design gallery in one appearance on the real window system and saves a picture of
// it, for looking at the controls: design_gallery <dusk|light|dark> <out.png>.

#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include "design/DesignModule.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        qCritical("usage: design_gallery <dusk|light|dark> <out.png>");
        return 2;
    }
    QQmlApplicationEngine engine;
    qv::registerDesignModule(engine);
    engine.setInitialProperties({{QStringLiteral("appearance"), QString::fromUtf8(argv[1])}});
    engine.load(QUrl::fromLocalFile(QStringLiteral(QV_GALLERY_QML)));
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return 1;
    const QString out = QString::fromUtf8(argv[2]);
    QTimer::singleShot(1500, window, [window, out] {
        QGuiApplication::exit(window->grabWindow().save(out) ? 0 : 1);
    });
    return QGuiApplication::exec();
}

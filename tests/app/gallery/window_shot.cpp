// Saves a picture of one window of the X display it runs on, for looking at the application
// (scripts/screenshots): window_shot <window id, decimal or 0x-hex> <out.png>.

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        qCritical("usage: window_shot <window id> <out.png>");
        return 2;
    }
    bool ok = false;
    const WId window = QString::fromLatin1(argv[1]).toULongLong(&ok, 0);
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!ok || screen == nullptr) return 2;
    const QPixmap picture = screen->grabWindow(window);
    if (picture.isNull()) return 1;
    return picture.save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}

// Draws the folder browser or the new-folder pane in one appearance on the real window system,
// over a controller in a temporary home with a few folders in Documents (two filed into, one
// recently) and a document waiting, and saves a picture:
//   panes_screenshot <dusk|light|dark> <out.png> <browsing|searching|naming>
// "browsing" opens Documents; "searching" types "tax"; "naming" starts in Taxes.

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>
#include <QUrl>

#include <cstdio>

#include "ControllerHarness.h"
#include "shell/Application.h"

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: panes_screenshot <dusk|light|dark> <out.png> <browsing|searching|naming>\n");
        return 2;
    }
    const QByteArray mode(argv[3]);

    qv::TestSupport::ControllerHarness h;
    const std::string documents = h.home.folder("home/Documents");
    for (const char* folder : {"Taxes/2024", "Taxes/2025", "Insurance/Car", "Bank Statements",
                               "Health", "Work/Invoices", "Travel"})
        h.home.folder(std::string("home/Documents/") + folder);
    h.home.file("home/Documents/Taxes/2024/return.pdf");
    h.home.file("home/Documents/Taxes/notes.txt");
    {
        qv::AppController& c = h.make();
        c.settings().set(qv::Settings::localFolderPaths, {documents});
        c.settings().set(qv::Settings::onboardingDone, true);
        c.settings().set(qv::Settings::watchDownloads, false);
        c.settings().recordRecentFolder(documents + "/Taxes/2025", 12);
    }
    qv::AppController& controller = h.start();
    h.settle();
    controller.enqueue({h.home.file("home/Downloads/Invoice_2024-03 \u2014 ACME.pdf")}, false);
    h.settle();

    QQmlApplicationEngine engine;
    qv::registerAppModule(engine);
    engine.setInitialProperties(
        {{QStringLiteral("appearance"), QString::fromUtf8(argv[1])},
         {QStringLiteral("controller"), QVariant::fromValue(&controller)},
         {QStringLiteral("pane"), mode == "naming" ? QStringLiteral("naming") : QStringLiteral("browsing")},
         {QStringLiteral("startIn"), QString::fromStdString(mode == "naming" ? documents + "/Taxes"
                                                                               : documents)}});
    engine.load(QUrl::fromLocalFile(QStringLiteral(QV_PANES_PREVIEW_QML)));
    if (engine.rootObjects().isEmpty()) return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
    if (!window) return 1;
    const QString out = QString::fromUtf8(argv[2]);
    QTimer::singleShot(600, window, [window, mode] {
        if (mode != "searching") return;
        if (QObject* model = window->findChild<QObject*>(QStringLiteral("folderBrowserModel")))
            model->setProperty("query", QStringLiteral("tax"));
    });
    QTimer::singleShot(2000, window, [window, out] {
        QGuiApplication::exit(window->grabWindow().save(out) ? 0 : 1);
    });
    return QGuiApplication::exec();
}

/*
 * Carries out reveal requests over D-Bus and Qt's desktop services. Showing an item or a folder
 * goes through one helper that sends an asynchronous call on the session bus, and opens a folder
 * directly if there is no bus or the reply is an error. Paths leave here as percent-encoded file
 * URLs.
 */
#include "design/RevealDesktop.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

#include "bridge/PathText.h"
#include "support/Path.h"

namespace qv {
namespace {

QString parentFolder(const QString& path) { return toQString(Path::parent(toPath(path))); }

// The file URL of the bytes `path` names, also when they are not UTF-8.
QUrl fileUrl(const QString& path) {
    return QUrl::fromEncoded("file://" +
                             QByteArray::fromStdString(toPath(path)).toPercentEncoding("/"));
}

class FreedesktopRevealDesktop final : public RevealDesktop {
public:
    void openWithDefaultApplication(const QString& path) override {
        QDesktopServices::openUrl(fileUrl(path));
    }

    void showItemInFolder(const QString& path) override {
        askFileManager(QStringLiteral("ShowItems"), path, parentFolder(path));
    }

    void showFolder(const QString& folder) override {
        askFileManager(QStringLiteral("ShowFolders"), folder, folder);
    }

    void beep() override { QApplication::beep(); }

private:
    // Calls the file manager's `method` with the one item; when no file manager answers, opens
    // `fallbackFolder` with the default application for folders instead.
    static void askFileManager(const QString& method, const QString& item,
                               const QString& fallbackFolder) {
        // Captures the folder by value, because an error reply can arrive after this function has
        // returned and its reference parameters are gone.
        const auto openFallback = [fallbackFolder] {
            if (!fallbackFolder.isEmpty()) {
                QDesktopServices::openUrl(fileUrl(fallbackFolder));
            }
        };
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            openFallback();
            return;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.FileManager1"),
            QStringLiteral("/org/freedesktop/FileManager1"),
            QStringLiteral("org.freedesktop.FileManager1"), method);
        // Both methods take a list of URIs and then a startup ID. FullyEncoded keeps the escapes
        // that the default formatting would partly turn back into plain characters.
        call << QStringList{fileUrl(item).toString(QUrl::FullyEncoded)} << QString();
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [openFallback](QDBusPendingCallWatcher* finished) {
                             // A file manager that is neither running nor startable by the bus
                             // shows up here, as an error reply, and not in the connection check
                             // above.
                             if (finished->isError()) openFallback();
                             // The watcher has no parent, so it must dispose of itself;
                             // deleteLater waits until the signal it is still emitting has
                             // finished.
                             finished->deleteLater();
                         });
    }
};

}  // namespace

std::unique_ptr<RevealDesktop> makeFreedesktopRevealDesktop() {
    return std::make_unique<FreedesktopRevealDesktop>();
}

}  // namespace qv

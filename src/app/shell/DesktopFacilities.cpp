// GIO's headers name struct fields "signals", which Qt defines as a keyword: they come first.
#include <gio/gio.h>

#include "shell/DesktopFacilities.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileDialog>
#include <QSocketNotifier>
#include <QVariantMap>

#include <fcntl.h>
#include <unistd.h>

#include "bridge/PathText.h"

namespace qv {

// No value means success; a string is the reason for the failure. The message is copied into a
// std::string before the GError that owns it is freed.
std::optional<std::string> GioTrash::moveToTrash(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    GError* error = nullptr;
    const bool trashed = g_file_trash(file, nullptr, &error);
    g_object_unref(file);
    if (trashed) return std::nullopt;
    std::string message = error != nullptr ? error->message : "The trash refused the file.";
    if (error != nullptr) g_error_free(error);
    return message;
}

void LauncherBadge::setCount(int count) {
    QDBusMessage update = QDBusMessage::createSignal(QStringLiteral("/com/quorvantel/Quorvantel"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    // The count is sent as a 64-bit integer, the type this launcher signal uses. Zero hides the
    // badge, and a negative count does too: -3 is sent as count 0, not visible.
    const QVariantMap properties{{QStringLiteral("count"), QVariant::fromValue<qint64>(std::max(count, 0))},
                                 {QStringLiteral("count-visible"), count > 0}};
    update << QString::fromLatin1(applicationURI) << properties;
    QDBusConnection::sessionBus().send(update);
}

// An empty list means the user cancelled.
std::vector<std::string> DialogFilePicker::chooseFiles(const QString& message) {
    std::vector<std::string> chosen;
    for (const QString& file : QFileDialog::getOpenFileNames(nullptr, message))
        chosen.push_back(toPath(file));
    return chosen;
}

FileManagerViewer::FileManagerViewer() : desktop_(makeFreedesktopRevealDesktop()) {}

// Only the first path is shown, whatever the number given; an empty list does nothing.
void FileManagerViewer::select(const std::vector<std::string>& paths) {
    if (!paths.empty()) desktop_->showItemInFolder(toQString(paths.front()));
}

std::optional<std::string> DialogFilePicker::chooseFolder(const QString& message,
                                                          const QString& prompt) {
    QFileDialog dialog(nullptr, message);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    // exec blocks the caller until the dialog closes, while events are still handled. Cancelling
    // gives no value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return toPath(dialog.selectedFiles().constFirst());
}

MountInfoDriveMonitor::MountInfoDriveMonitor(QObject* parent) : QObject(parent) {}

// The notifier goes before its descriptor is closed, so it never watches a closed number or one
// the system has given to another file.
MountInfoDriveMonitor::~MountInfoDriveMonitor() {
    delete notifier_;
    if (descriptor_ >= 0) ::close(descriptor_);
}

// The kernel reports a changed mount table as an exceptional condition on this file, not as new
// data to read, hence the Exception type. If the table cannot be opened, onChange is never called.
void MountInfoDriveMonitor::start(std::function<void()> onChange) {
    descriptor_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (descriptor_ < 0) return;
    notifier_ = new QSocketNotifier(descriptor_, QSocketNotifier::Exception);
    QObject::connect(notifier_, &QSocketNotifier::activated, this, [this, onChange] {
        // Reading the table to its end clears the mark until the next change.
        char buffer[4096];
        ::lseek(descriptor_, 0, SEEK_SET);
        // The last read left the offset at the end, so without the seek nothing would be read
        // again. The bytes are thrown away: onChange is told only that something changed.
        while (::read(descriptor_, buffer, sizeof buffer) > 0) {
        }
        // Called after the table is drained, so a mount that changes during the callback raises a
        // new notice.
        onChange();
    });
}

}  // namespace qv

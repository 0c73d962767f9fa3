#pragma once
// The small desktop facilities of a Linux session: the freedesktop trash through GIO, the
// launcher count through the Unity LauncherEntry signal on the session bus, the file chooser,
// and drive mounts noticed through the kernel's mount table. Main thread only.

#include <QObject>

#include <memory>

#include "design/RevealDesktop.h"
#include "services/Desktop.h"

class QSocketNotifier;

namespace qv {

class GioTrash final : public Trash {
public:
    std::optional<std::string> moveToTrash(const std::string& path) override;
};

// Docks and launchers that read launcher counts (Dash to Dock, Plank, KDE's task manager) show
// the count on the entry of the desktop file named here.
class LauncherBadge final : public Badge {
public:
    static constexpr const char* applicationURI = "application://quorvantel.desktop";
    void setCount(int count) override;
};

// Shows filed items through the file manager, as the reveal actions of every list do. The file
// manager's interface selects one item per window, so a filing of several items shows their folder
// with the first of them selected.
class FileManagerViewer final : public FileViewer {
public:
    FileManagerViewer();
    void select(const std::vector<std::string>& paths) override;

private:
    std::unique_ptr<RevealDesktop> desktop_;
};

class DialogFilePicker final : public FilePicker {
public:
    std::vector<std::string> chooseFiles(const QString& message) override;
    std::optional<std::string> chooseFolder(const QString& message, const QString& prompt) override;
};

// Watches /proc/self/mountinfo, which the kernel marks as changed (an exceptional condition on
// its descriptor) whenever a file system is mounted or unmounted.
class MountInfoDriveMonitor final : public QObject, public DriveMonitor {
public:
    explicit MountInfoDriveMonitor(QObject* parent = nullptr);
    ~MountInfoDriveMonitor() override;
    void start(std::function<void()> onChange) override;

private:
    int descriptor_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace qv

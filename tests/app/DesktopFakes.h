#pragma once
// Fakes of the desktop facilities: they record what the services asked and answer as told.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "design/SystemAppearance.h"
#include "services/Desktop.h"

namespace qv::TestSupport {

class FakeWindowHost final : public WindowHost {
public:
    void present(bool activating) override {
        made = true;
        visible = true;
        presentedActivating.push_back(activating);
        if (activating) active = true;
    }
    void hide() override {
        if (made) {
            visible = false;
            active = false;
        }
        ++hideCalls;
    }
    bool isVisible() const override { return made && visible; }
    bool isActive() const override { return made && visible && active; }
    void setDark(bool isDark) override { dark.push_back(isDark); }

    bool made = false;
    bool visible = false;
    bool active = false;  // the user is looking at the window
    std::vector<bool> presentedActivating;
    int hideCalls = 0;
    std::vector<bool> dark;  // each appearance applied, in order
};

class FakeOnboardingHost final : public OnboardingHost {
public:
    void present() override {
        if (!shown) ++made;
        shown = true;
    }
    void dismiss() override { shown = false; }
    void setCloseHandler(std::function<void()> closed) override { onClose = std::move(closed); }
    // As if the user closed the window.
    void closeByUser() {
        shown = false;
        if (onClose) onClose();
    }

    bool shown = false;
    int made = 0;  // windows made
    std::function<void()> onClose;
};

class FakeTrayItem final : public TrayItem {
public:
    bool isAvailable() const override { return available; }
    bool install() override {
        if (installed) return true;
        installed = available;
        if (installed) states.push_back(kept);
        return installed;
    }
    void remove() override { installed = false; }
    bool isInstalled() const override { return installed; }
    void refresh(const TrayState& state) override {
        kept = state;
        if (installed) states.push_back(state);
    }
    void setSystemDark(bool dark) override { systemDark.push_back(dark); }

    bool available = true;
    bool installed = false;
    std::vector<TrayState> states;  // each state shown, in order
    std::vector<bool> systemDark;   // each mode given, in order

private:
    TrayState kept;
};

// The desktop's dark mode as a test sets it.
class FakeAppearanceSource final : public AppearanceSource {
public:
    explicit FakeAppearanceSource(bool dark) : dark_(dark) {}
    bool readIsDark() override { return dark_; }
    // The desktop turns dark or light and says so; a watcher reads it a moment later.
    void setDark(bool dark) {
        dark_ = dark;
        emit changed();
    }

private:
    bool dark_;
};

class FakeBadge final : public Badge {
public:
    void setCount(int count) override { counts.push_back(count); }
    std::vector<int> counts;
};

// Moves files into a folder of its own (under a free name), except those it is told to refuse.
class FakeTrash final : public Trash {
public:
    explicit FakeTrash(std::string folder) : folder_(std::move(folder)) {}
    std::optional<std::string> moveToTrash(const std::string& path) override;

    std::map<std::string, std::string> refusals;  // path -> the system's message

private:
    std::string folder_;
};

class FakeFilePicker final : public FilePicker {
public:
    std::vector<std::string> chooseFiles(const QString& message) override {
        messages.push_back(message);
        return files;
    }
    std::optional<std::string> chooseFolder(const QString& message, const QString&) override {
        messages.push_back(message);
        return folder;
    }
    std::vector<std::string> chooseFolders(const QString& message, const QString&) override {
        messages.push_back(message);
        return folders;
    }

    std::vector<std::string> files;
    std::optional<std::string> folder;
    std::vector<std::string> folders;
    std::vector<QString> messages;
};

// Records the items it was asked to show.
class FakeFileViewer final : public FileViewer {
public:
    void select(const std::vector<std::string>& paths) override { selections.push_back(paths); }
    std::vector<std::vector<std::string>> selections;
};

class FakeDriveMonitor final : public DriveMonitor {
public:
    void start(std::function<void()> changed) override { onChange = std::move(changed); }
    // As if a drive was mounted or unmounted.
    void fire() const {
        if (onChange) onChange();
    }
    std::function<void()> onChange;
};

}  // namespace qv::TestSupport

#pragma once
// Whether the desktop is in dark mode, for the light and dark palettes that follow the system and
// the tray item's ink. The application watches it once, in its Appearance (models/Appearance.h).
//
// The desktop's answer comes from an AppearanceSource. A change notice schedules a re-read 0.1 s
// later; `isDark` changes (and notifies) only when the value read differs, so a burst of notices
// without a change notifies nothing.
//
// Thread rules: main thread.

#include <QObject>
#include <memory>

namespace qv {

// Where the dark-mode answer comes from.
class AppearanceSource : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // The desktop's current answer; false (light) when it cannot be asked.
    virtual bool readIsDark() = 0;

signals:
    // The desktop announced that its colour scheme may have changed.
    void changed();
};

// The desktop portal's org.freedesktop.appearance color-scheme on the session bus: dark when it
// reads 1 ("prefer dark"); light for every other value and when no portal answers.
std::unique_ptr<AppearanceSource> makePortalAppearanceSource();

class SystemAppearance final : public QObject {
    Q_OBJECT

public:
    // Over `source` (makePortalAppearanceSource for the desktop's), which it owns. Reads it at
    // once.
    explicit SystemAppearance(std::unique_ptr<AppearanceSource> source, QObject* parent = nullptr);
    ~SystemAppearance() override;

    bool isDark() const { return isDark_; }

    // Delay between a change notice and the re-read, in milliseconds.
    static constexpr int rereadDelay = 100;

signals:
    void isDarkChanged();

private:
    void reread();

    std::unique_ptr<AppearanceSource> source_;
    bool isDark_ = false;
};

}  // namespace qv

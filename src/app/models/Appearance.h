#pragma once
// How the application looks, owned in one place: the live palette every window and screen is
// drawn in, the main window's frame that matches it, and whether the tray item is there.
//
// The choices are the preferences' (services/Preferences.h): the appearance, following the
// system, and showing the tray item. This object follows them however they are written (a
// switch, a reset, a test writing the preference), together with the desktop's dark mode, which
// it alone watches (SystemAppearance). From them:
//   - `colors` is Palette::live of the choice, the following switch and the system's mode; it
//     changes (and is announced) only when the palette shown changes;
//   - the main window's frame is given the palette's dark or light look at construction and at
//     every change of the palette (WindowHost::setDark remembers it for a window made later);
//   - the tray item is given the system's mode at construction and at every change of it (its
//     glyph is drawn in the ink of the desktop's panel);
//   - the tray item is installed at construction and whenever the choice turns on (where the
//     desktop has a tray), and removed whenever it turns off.
//
// Thread rules: main thread. The window host, the tray item and the preferences must outlive it.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "design/Palette.h"
#include "design/SystemAppearance.h"
#include "services/Desktop.h"
#include "services/Preferences.h"

namespace qv {

class Appearance final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The application makes its appearance at start-up.")
    Q_PROPERTY(qv::Palette colors READ colors NOTIFY colorsChanged)

public:
    // Over `preferences` and the desktop's dark mode as `system` reads it (owned); applies the
    // palette to `window`, the system's mode and the tray choice to `tray` at once.
    Appearance(Preferences& preferences, std::unique_ptr<AppearanceSource> system,
               WindowHost& window, TrayItem& tray, QObject* parent = nullptr);
    ~Appearance() override;

    // The stored appearance: "dusk", "light" or "dark".
    QString choice() const { return preferences_.appearance(); }
    bool followsSystem() const { return preferences_.followSystemAppearance(); }
    // Whether the desktop is in dark mode.
    bool systemIsDark() const { return system_.isDark(); }
    // The palette every window is drawn in.
    const Palette& colors() const { return *colors_; }

    // The user picked an appearance: following the system stops (also when `appearance` was
    // chosen already), then `appearance` is stored (any text but "light" or "dark" as "dusk").
    void choose(const QString& appearance);
    // Follows the system's dark mode or stops following it. Turned on, the appearance becomes
    // "dark" or "light" as the system is now; turned off, the appearance stays.
    void setFollowsSystem(bool on);

signals:
    void choiceChanged();
    void followsSystemChanged();
    void systemIsDarkChanged();
    void colorsChanged();

private:
    const Palette& livePalette() const;
    // Takes the live palette; announces it and gives the window its look when it changed.
    void showColors();
    void showTrayItemAsChosen();

    Preferences& preferences_;
    SystemAppearance system_;
    WindowHost& window_;
    TrayItem& tray_;
    const Palette* colors_;
};

}  // namespace qv

/*
 * Works out the live palette from the stored choice, the follow setting and the system's dark
 * mode, and passes its darkness to the window. A change in any of the three leads to showColors().
 * The tray's ink follows the system alone, whatever palette is chosen.
 */
#include "models/Appearance.h"

#include "design/Palettes.h"

namespace qv {

Appearance::Appearance(Preferences& preferences, std::unique_ptr<AppearanceSource> system,
                       WindowHost& window, TrayItem& tray, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      system_(std::move(system)),
      window_(window),
      tray_(tray),
      colors_(&livePalette()) {
    connect(&preferences_, &Preferences::appearanceChanged, this, &Appearance::choiceChanged);
    connect(&preferences_, &Preferences::followSystemAppearanceChanged, this,
            &Appearance::followsSystemChanged);
    connect(&system_, &SystemAppearance::isDarkChanged, this, &Appearance::systemIsDarkChanged);
    for (const auto changed : {&Appearance::choiceChanged, &Appearance::followsSystemChanged,
                               &Appearance::systemIsDarkChanged})
        connect(this, changed, this, &Appearance::showColors);
    connect(this, &Appearance::systemIsDarkChanged, this,
            [this] { tray_.setSystemDark(systemIsDark()); });
    connect(&preferences_, &Preferences::showMenuBarItemChanged, this,
            &Appearance::showTrayItemAsChosen);

    // The connections report later changes only, so the starting state is pushed here.
    window_.setDark(colors_->isDark);
    tray_.setSystemDark(systemIsDark());
    showTrayItemAsChosen();
}

Appearance::~Appearance() = default;

void Appearance::choose(const QString& appearance) {
    preferences_.setFollowSystemAppearance(false);
    preferences_.setAppearance(appearance);
}

// Turning this on also stores the system's present light or dark as the choice, which remains in
// force when following is turned off.
void Appearance::setFollowsSystem(bool on) {
    preferences_.setFollowSystemAppearance(on);
    if (on)
        preferences_.setAppearance(systemIsDark() ? QStringLiteral("dark")
                                                  : QStringLiteral("light"));
}

const Palette& Appearance::livePalette() const {
    return Palette::live(appearanceOrDusk(choice()), followsSystem(), systemIsDark());
}

void Appearance::showColors() {
    const Palette* live = &livePalette();
    // Compares addresses, so Palette::live must return references to lasting palettes. A change
    // that leads to the same palette notifies nothing.
    if (live == colors_) return;
    colors_ = live;
    window_.setDark(colors_->isDark);
    emit colorsChanged();
}

void Appearance::showTrayItemAsChosen() {
    if (preferences_.showMenuBarItem()) {
        tray_.install();
    } else {
        tray_.remove();
    }
}

}  // namespace qv

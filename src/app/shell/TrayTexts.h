#pragma once
// What the tray item says: its tooltip and the entries of its menu for one state. The menu is
// rebuilt from these entries each time it opens. Every title is ready for a menu: "&" is escaped,
// so nothing in a title is taken for a keyboard mnemonic.
//
// Thread rules: none (pure functions).

#include <QString>

#include <vector>

#include "services/Desktop.h"

namespace qv::trayTexts {

// What choosing a menu entry does.
enum class Action { none, open, toggleWatching, checkForUpdates, quit };

struct Entry {
    bool separator = false;
    QString title;  // escaped for a menu
    Action action = Action::none;
    bool enabled = true;
    QString shortcut;  // a key sequence in portable text; empty for none
    bool operator==(const Entry&) const = default;
};

// "Wendix: 3 waiting to file", "Wendix is watching" or "Wendix is not watching".
QString tooltip(const TrayState& state);

// The status line (disabled), "Open Wendix" with the number waiting, pause or resume, the update
// check and quit, with separators between the groups.
std::vector<Entry> menu(const TrayState& state);

// `text` with every "&" doubled.
QString escapedForMenu(const QString& text);

}  // namespace qv::trayTexts

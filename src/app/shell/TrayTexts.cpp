/*
 * Turns a `TrayState` into plain text and entry values without touching a widget; `SystemTrayItem`
 * makes the tooltip and the menu's actions from them.
 */
#include "shell/TrayTexts.h"

namespace qv::trayTexts {
namespace {

Entry separator() { return Entry{true, {}, Action::none, false, {}}; }

// Escapes the title itself, so callers pass plain text; a title escaped twice would show “&&”.
Entry item(const QString& title, Action action, QString shortcut = {}) {
    return Entry{false, escapedForMenu(title), action, true, std::move(shortcut)};
}

}  // namespace

QString tooltip(const TrayState& state) {
    // Comes before the count: paused with 3 files waiting, the tooltip says just that it isn't
    // watching.
    if (!state.watching) return QStringLiteral("Wendix is not watching");
    if (state.waiting >= 1) return QStringLiteral("Wendix: %1 waiting to file").arg(state.waiting);
    return QStringLiteral("Wendix is watching");
}

QString escapedForMenu(const QString& text) {
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

std::vector<Entry> menu(const TrayState& state) {
    const QString open = state.waiting > 0
                             ? QStringLiteral("Open Wendix  ·  %1 waiting").arg(state.waiting)
                             : QStringLiteral("Open Wendix");
    // The status line is built by hand, as `item` would make it enabled; it therefore escapes its
    // own text.
    return {
        Entry{false, escapedForMenu(state.watchingLine), Action::none, false, {}},
        separator(),
        item(open, Action::open),
        separator(),
        item(state.watching ? QStringLiteral("Pause watching") : QStringLiteral("Resume watching"),
             Action::toggleWatching),
        item(QStringLiteral("Check for Updates…"), Action::checkForUpdates),
        separator(),
        item(QStringLiteral("Quit Wendix"), Action::quit, QStringLiteral("Ctrl+Q")),
    };
}

}  // namespace qv::trayTexts

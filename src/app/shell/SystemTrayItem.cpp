/*
 * Keeps a system tray icon and its menu in step with the last `TrayState`. `refresh` stores the
 * state even before `install`, which then draws from it; `setSystemDark` keeps its value in the
 * same way. Menu entries come from `trayTexts` and pictures from `trayGlyph`, and choosing an
 * entry runs one of the callbacks passed at construction. `menu_` exists whenever `icon_` does, so
 * a test of `icon_` covers both.
 */
#include "shell/SystemTrayItem.h"

#include <QAction>
#include <QKeySequence>

#include "shell/TrayGlyph.h"
#include "shell/TrayTexts.h"

namespace qv {

SystemTrayItem::SystemTrayItem(QString templatePath, Actions actions)
    : templatePath_(std::move(templatePath)), actions_(std::move(actions)) {}

SystemTrayItem::~SystemTrayItem() = default;

bool SystemTrayItem::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

bool SystemTrayItem::install() {
    if (icon_) return true;
    if (!isAvailable()) return false;
    menu_ = std::make_unique<QMenu>();
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { rebuildMenu(); });
    icon_ = std::make_unique<QSystemTrayIcon>();
    // The icon doesn't own the menu, so the menu has to outlive it: `remove` drops the icon first,
    // and so does destruction, since `icon_` is declared after `menu_`.
    icon_->setContextMenu(menu_.get());
    QObject::connect(icon_.get(), &QSystemTrayIcon::messageClicked, icon_.get(), [this] {
        if (noticeClicked_) noticeClicked_();
    });
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, icon_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (opensWindow(reason) && actions_.open) actions_.open();
                     });
    // Comes before `show`, or the tray would get an item without a picture.
    refresh(state_);
    icon_->show();
    return true;
}

bool SystemTrayItem::opensWindow(QSystemTrayIcon::ActivationReason reason) {
    return reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick;
}

void SystemTrayItem::remove() {
    icon_.reset();
    menu_.reset();
}

void SystemTrayItem::refresh(const TrayState& state) {
    state_ = state;
    if (!icon_) return;
    redraw();
    icon_->setToolTip(trayTexts::tooltip(state_));
    rebuildMenu();
}

void SystemTrayItem::setSystemDark(bool dark) {
    if (systemDark_ == dark) return;
    systemDark_ = dark;
    redraw();
}

void SystemTrayItem::notify(const QString& title, const QString& text,
                            std::function<void()> clicked) {
    if (!icon_) return;
    // One callback is held at a time: a new notice replaces the former one's, and an empty one
    // clears it.
    noticeClicked_ = std::move(clicked);
    icon_->showMessage(title, text, icon_->icon());
}

void SystemTrayItem::redraw() {
    if (!icon_) return;
    const QColor ink =
        trayGlyph::panelInk(systemDark_, qEnvironmentVariable("XDG_CURRENT_DESKTOP"));
    icon_->setIcon(trayGlyph::icon(templatePath_, state_.waiting, state_.watching, ink));
}

void SystemTrayItem::rebuildMenu() {
    // Deletes the former actions along with their connections, so entries don't pile up from one
    // opening to the next.
    menu_->clear();
    for (const trayTexts::Entry& entry : trayTexts::menu(state_)) {
        if (entry.separator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(entry.title);
        action->setEnabled(entry.enabled);
        if (!entry.shortcut.isEmpty()) action->setShortcut(QKeySequence(entry.shortcut));
        std::function<void()> run;
        switch (entry.action) {
            case trayTexts::Action::none: break;
            case trayTexts::Action::open: run = actions_.open; break;
            case trayTexts::Action::toggleWatching: run = actions_.toggleWatching; break;
            case trayTexts::Action::checkForUpdates: run = actions_.checkForUpdates; break;
            case trayTexts::Action::quit: run = actions_.quit; break;
        }
        // An entry without an action, or one whose callback is empty, stays unconnected.
        if (run) QObject::connect(action, &QAction::triggered, action, std::move(run));
    }
}

}  // namespace qv

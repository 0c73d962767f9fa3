#include "shell/SystemTrayItem.h"

#include <QAction>
#include <QKeySequence>

namespace qv {

SystemTrayItem::SystemTrayItem(QIcon icon, Actions actions)
    : image_(std::move(icon)), actions_(std::move(actions)) {}

SystemTrayItem::~SystemTrayItem() = default;

bool SystemTrayItem::install() {
    if (icon_) return true;
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    menu_ = std::make_unique<QMenu>();
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] { rebuildMenu(); });
    icon_ = std::make_unique<QSystemTrayIcon>(image_);
    icon_->setContextMenu(menu_.get());
    refresh(state_);
    icon_->show();
    return true;
}

void SystemTrayItem::remove() {
    icon_.reset();
    menu_.reset();
}

void SystemTrayItem::refresh(const TrayState& state) {
    state_ = state;
    if (!icon_) return;
    icon_->setToolTip(tooltip(state_));
    rebuildMenu();
}

QString SystemTrayItem::tooltip(const TrayState& state) {
    if (!state.watching) return QStringLiteral("Wendix is not watching");
    if (state.waiting >= 1) return QStringLiteral("Wendix: %1 waiting to file").arg(state.waiting);
    return QStringLiteral("Wendix is watching");
}

namespace {

QAction* addEntry(QMenu& menu, const QString& title, const std::function<void()>& action) {
    QAction* entry = menu.addAction(title);
    QObject::connect(entry, &QAction::triggered, entry, [action] {
        if (action) action();
    });
    return entry;
}

}  // namespace

void SystemTrayItem::rebuildMenu() {
    menu_->clear();
    menu_->addAction(state_.watchingLine)->setEnabled(false);
    menu_->addSeparator();
    const QString open = state_.waiting > 0
                             ? QStringLiteral("Open Wendix  ·  %1 waiting").arg(state_.waiting)
                             : QStringLiteral("Open Wendix");
    addEntry(*menu_, open, actions_.open);
    menu_->addSeparator();
    addEntry(*menu_,
             state_.watching ? QStringLiteral("Pause watching") : QStringLiteral("Resume watching"),
             actions_.toggleWatching);
    menu_->addSeparator();
    addEntry(*menu_, QStringLiteral("Quit Wendix"), actions_.quit)
        ->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
}

}  // namespace qv

#pragma once
// The tray item: a status-notifier icon whose tooltip tells whether watching runs and how many
// files wait, with a menu to open the window, pause or resume watching, and quit. Absent on
// desktops without a tray. Main thread only.

#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

#include <memory>

#include "controller/Desktop.h"

namespace qv {

class SystemTrayItem final : public TrayItem {
public:
    SystemTrayItem(QIcon icon, Actions actions);
    ~SystemTrayItem() override;

    bool install() override;
    void remove() override;
    bool isInstalled() const override { return icon_ != nullptr; }
    void refresh(const TrayState& state) override;

    // The tooltip for a state.
    static QString tooltip(const TrayState& state);

private:
    void rebuildMenu();

    QIcon image_;
    Actions actions_;
    TrayState state_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace qv

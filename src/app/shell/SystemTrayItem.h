#pragma once
// The tray item: a status-notifier icon showing the brand glyph in its three looks, a tooltip that
// tells whether watching runs and how many files wait, and a menu rebuilt at each opening (see
// TrayTexts); a click on the icon opens the window, as the tooltip suggests. Absent on desktops
// without a tray. Main thread only; needs a QApplication (the menu is a widget).

#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

#include "services/Desktop.h"

namespace qv {

class SystemTrayItem final : public TrayItem {
public:
    // `templatePath`: the brand mark's template image.
    SystemTrayItem(QString templatePath, Actions actions);
    ~SystemTrayItem() override;

    bool isAvailable() const override;
    bool install() override;
    void remove() override;
    bool isInstalled() const override { return icon_ != nullptr; }
    void refresh(const TrayState& state) override;
    void setSystemDark(bool dark) override;

    // Shows a short desktop notice from the item; a click on it runs `clicked` (may be empty).
    // Nothing while the item is not shown.
    void notify(const QString& title, const QString& text, std::function<void()> clicked);

    // Whether the icon activated this way opens the window: a click or a double click does; the
    // menu's own click and a middle click do not.
    static bool opensWindow(QSystemTrayIcon::ActivationReason reason);

private:
    void rebuildMenu();
    void redraw();

    QString templatePath_;
    Actions actions_;
    TrayState state_;
    bool systemDark_ = false;
    std::function<void()> noticeClicked_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
};

}  // namespace qv

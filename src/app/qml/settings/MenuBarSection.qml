import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// The tray item switch, with a notice while it is off of what closing the window then does.
SectionColumn {
    id: section

    Banner {
        objectName: "menuBarWarning"
        Layout.fillWidth: true
        visible: !section.model.showMenuBarItem
        colors: section.colors
        tone: "amber"
        title: section.model.menuBarWarningTitle
        detail: section.model.menuBarWarningDetail
    }
    GroupCard {
        colors: section.colors

        SettingRow {
            objectName: "menuBarRow"
            colors: section.colors
            title: "Keep an item in the menu bar"
            detail: section.model.menuBarDetail
            checked: section.model.showMenuBarItem
            onToggled: on => section.model.setShowMenuBarItem(on)
        }
    }
}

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
        tone: "amber"
        title: section.model.menuBarWarningTitle
        detail: section.model.menuBarWarningDetail
    }
    GroupCard {
        SettingRow {
            id: menuBarRow
            objectName: "menuBarRow"
            alignment: Qt.AlignTop
            title: "Keep an icon in the tray"
            detail: section.model.menuBarDetail

            DesignSwitch {
                objectName: "menuBarSwitch"
                Accessible.name: menuBarRow.title
                value: section.model.showMenuBarItem
                onFlipped: on => section.model.setShowMenuBarItem(on)
            }
        }
    }
}

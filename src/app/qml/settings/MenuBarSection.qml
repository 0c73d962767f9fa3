import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The tray item switch, the preference itself (the tray item follows it), with a notice while it
// is off of what closing the window then does.
SectionColumn {
    id: section

    required property Preferences preferences

    Banner {
        objectName: "menuBarWarning"
        Layout.fillWidth: true
        visible: !section.preferences.showMenuBarItem
        tone: "amber"
        title: "Closing the window hides Wendix"
        detail: "It keeps catching files with no window and no tray icon to show for it. To bring the window back, open Wendix again from your applications."
    }
    GroupCard {
        SettingRow {
            id: menuBarRow
            objectName: "menuBarRow"
            alignment: Qt.AlignTop
            title: "Keep an icon in the tray"
            detail: "Shows what's waiting and opens Wendix with no window on screen. Closing the window only hides it either way, and Wendix keeps catching files."

            DesignSwitch {
                objectName: "menuBarSwitch"
                Accessible.name: menuBarRow.title
                value: section.preferences.showMenuBarItem
                onFlipped: on => section.preferences.showMenuBarItem = on
            }
        }
    }
}

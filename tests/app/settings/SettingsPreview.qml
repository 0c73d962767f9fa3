import QtQuick
import Quorvantel
import Quorvantel.Design

// The settings screen alone, on the window ground, at the size the main window gives its screens
// (the content beside the sidebar), for the view test and the screenshots. `appearance` is
// "dusk", "light" or "dark".
Window {
    id: window

    property string appearance: "dusk"
    property AppServices services
    Theme.colors: Palettes.of(appearance)
    readonly property alias screen: screen

    width: 932
    height: 660
    visible: true
    title: "Settings: " + appearance

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.colors.groundTop }
            GradientStop { position: 0.5; color: Theme.colors.groundMid }
            GradientStop { position: 1; color: Theme.colors.groundBottom }
        }
    }

    SettingsScreen {
        id: screen
        objectName: "settingsScreen"
        anchors.fill: parent
        services: window.services
    }
}

import QtQuick
import QtQuick.Controls
import Quorvantel

// The main window: the sidebar beside the screen of the selected section. The shell makes it,
// places it and hides it instead of closing it.
ApplicationWindow {
    id: window
    objectName: "mainWindow"

    required property AppServices services

    title: "Wendix"
    width: 1180
    height: 660
    minimumWidth: 960
    minimumHeight: 620
    color: view.groundColor

    MainWindowView {
        id: view
        anchors.fill: parent
        services: window.services
    }

    // The window is only hidden when closed; quitting is the application menu's job on other
    // systems, and here Ctrl+Q ends the application from the window (named as such: the
    // platform's standard Quit keys are none on some desktops).
    Shortcut {
        sequence: "Ctrl+Q"
        context: Qt.ApplicationShortcut
        onActivated: Qt.quit()
    }
}

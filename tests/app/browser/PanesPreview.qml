import QtQuick
import Quorvantel
import Quorvantel.Design

// The folder browser or the new-folder pane alone, on the window ground, at the size of the
// Inbox's mode column, switching between them as the Inbox does; for the view test.
// `pane` is "browsing" or "naming"; `appearance` is "dusk", "light" or "dark".
Window {
    id: window

    property string appearance: "dusk"
    property AppServices services
    property string pane: "browsing"
    property string startIn
    Theme.colors: Palettes.of(appearance)

    width: 680
    height: 640
    visible: true
    title: "Panes: " + appearance

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.colors.groundTop }
            GradientStop { position: 0.5; color: Theme.colors.groundMid }
            GradientStop { position: 1; color: Theme.colors.groundBottom }
        }
    }

    Loader {
        objectName: "paneLoader"
        anchors.fill: parent
        anchors.margins: 30
        sourceComponent: window.pane === "naming" ? naming : browsing
    }

    Component {
        id: browsing
        FolderBrowser {
            objectName: "folderBrowser"
            services: window.services
            startIn: window.startIn
            nearGuess: true
            onNewFolder: parentID => {
                window.startIn = parentID;
                window.pane = "naming";
            }
        }
    }
    Component {
        id: naming
        NewFolderPane {
            objectName: "newFolderPane"
            services: window.services
            startIn: window.startIn
            onBrowse: parentID => {
                window.startIn = parentID;
                window.pane = "browsing";
            }
            onCreatedOnly: parentID => {
                window.startIn = parentID;
                window.pane = "browsing";
            }
        }
    }
}

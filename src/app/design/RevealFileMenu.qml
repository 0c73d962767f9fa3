import QtQuick
import Quorvantel.Design

// The context menu for a file path: "Open", "Show in Files" and "Copy path". Without a path it
// opens nothing (there are no items to show).
RevealMenu {
    id: menu

    property string path

    function popupIfAny() {
        if (path !== "") popup();
    }

    RevealMenuItem {
        title: qsTr("Open")
        onTriggered: Reveal.open(menu.path)
    }
    RevealMenuItem {
        title: qsTr("Show in Files")
        onTriggered: Reveal.file(menu.path)
    }
    RevealMenuItem {
        title: qsTr("Copy path")
        onTriggered: Reveal.copyPath(menu.path)
    }
}

import QtQuick
import Quorvantel.Design

// The context menu for a folder path: an item titled `label` that shows the folder (or its
// nearest existing parent when it is gone), and "Copy path".
RevealMenu {
    id: menu

    property string path
    property string label

    RevealMenuItem {
        title: menu.label
        onTriggered: Reveal.folder(menu.path)
    }
    RevealMenuItem {
        title: qsTr("Copy path")
        onTriggered: Reveal.copyPath(menu.path)
    }
}

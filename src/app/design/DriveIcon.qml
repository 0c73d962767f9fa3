import QtQuick
import Quorvantel.Design

// The icon of one place: its folder's own icon while the folder exists, else the symbol of its
// kind (faint for local places, the accent for the others), in a `size` square.
Item {
    id: icon

    property string path
    property string kind: "local"
    property real size: 16

    readonly property url folderIcon: Icons.folderIcon(path)

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        visible: String(icon.folderIcon) !== ""
        source: icon.folderIcon
        sourceSize.width: Math.ceil(icon.size)
        sourceSize.height: Math.ceil(icon.size)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Symbol {
        anchors.centerIn: parent
        visible: String(icon.folderIcon) === ""
        name: Icons.placeSymbol(icon.kind)
        size: 0.82 * icon.size
        color: Icons.placeSymbolColor(Theme.colors, icon.kind)
    }
}

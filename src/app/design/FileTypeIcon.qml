import QtQuick
import Quorvantel.Design

// The icon of a file's type (by its name's extension, or the file's own icon when it has none),
// else the generic document symbol; the file need not exist.
Item {
    id: icon

    property string path
    property real size: 32
    property color fallbackColor: Palettes.dusk.inkFaint

    readonly property url typeIcon: Icons.typeIcon(path)

    implicitWidth: size
    implicitHeight: size

    Image {
        anchors.fill: parent
        visible: String(icon.typeIcon) !== ""
        source: icon.typeIcon
        sourceSize.width: Math.ceil(icon.size)
        sourceSize.height: Math.ceil(icon.size)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Symbol {
        anchors.fill: parent
        visible: String(icon.typeIcon) === ""
        name: "doc"
        size: icon.size
        color: icon.fallbackColor
    }
}

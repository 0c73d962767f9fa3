import QtQuick
import Quorvantel.Design

// The icon of one folder: its place's icon when it lies in a cloud place among `roots` (entries
// with `kind` and `path`), otherwise `symbol` in `tint`, or the palette's faint ink without one.
Item {
    id: glyph

    property string path
    property var roots: []
    property real size: 16
    property string symbol: "folder"
    property var tint: undefined

    readonly property int placeIndex: Icons.cloudPlaceIndex(path, roots)

    implicitWidth: size
    implicitHeight: size

    DriveIcon {
        anchors.fill: parent
        visible: glyph.placeIndex >= 0
        size: glyph.size
        path: glyph.placeIndex >= 0 ? glyph.roots[glyph.placeIndex].path : ""
        kind: glyph.placeIndex >= 0 ? glyph.roots[glyph.placeIndex].kind : "local"
    }
    Symbol {
        anchors.centerIn: parent
        visible: glyph.placeIndex < 0
        name: glyph.symbol
        size: 0.9 * glyph.size
        color: glyph.tint !== undefined ? glyph.tint : Theme.colors.inkFaint
    }
}

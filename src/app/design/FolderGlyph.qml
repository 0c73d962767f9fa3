import QtQuick
import Quorvantel.Design

// The icon of one folder: its place's icon when it lies in a cloud place (`place`, as its view
// model finds it), otherwise `symbol` in `tint`, or the palette's faint ink without one.
Item {
    id: glyph

    property cloudPlace place
    property real size: 16
    property string symbol: "folder"
    property var tint: undefined

    implicitWidth: size
    implicitHeight: size

    DriveIcon {
        anchors.fill: parent
        visible: glyph.place.found
        size: glyph.size
        path: glyph.place.path
        kind: glyph.place.found ? glyph.place.kind : "local"
    }
    Symbol {
        anchors.centerIn: parent
        visible: !glyph.place.found
        name: glyph.symbol
        size: 0.9 * glyph.size
        color: glyph.tint !== undefined ? glyph.tint : Theme.colors.inkFaint
    }
}

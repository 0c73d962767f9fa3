import QtQuick
import Quorvantel.Design

// The surface of text fields and pickers: the palette's well fill with a 1-pixel glass-edge
// border inside its edge.
Rectangle {
    property var colors: Palettes.dusk

    color: colors.well
    border.color: colors.glassEdge
    border.width: 1
}

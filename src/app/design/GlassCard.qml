import QtQuick
import Quorvantel.Design

// The surface of every card: the palette's glass fill with a 1-pixel glass-edge border drawn
// inside its edge. No shadow, and the content is not clipped.
Rectangle {
    property var colors: Palettes.dusk

    color: colors.glass
    border.color: colors.glassEdge
    border.width: 1
}

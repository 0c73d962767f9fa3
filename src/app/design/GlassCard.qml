import QtQuick
import Quorvantel.Design

// The surface of every card: the palette's glass fill with a 1-pixel glass-edge border drawn
// inside its edge. No shadow, and the content is not clipped.
Rectangle {
    color: Theme.colors.glass
    border.color: Theme.colors.glassEdge
    border.width: 1
}

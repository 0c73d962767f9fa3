import QtQuick
import Quorvantel.Design

// The surface of text fields and pickers: the palette's well fill with a 1-pixel glass-edge
// border inside its edge.
Rectangle {
    color: Theme.colors.well
    border.color: Theme.colors.glassEdge
    border.width: 1
}

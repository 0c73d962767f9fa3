import QtQuick
import Quorvantel.Design

// The mark of the control the keyboard is on: a 2-pixel line in the accent colour, 3 pixels
// outside the shape it surrounds (its parent; `shapeRadius` is that shape's corner radius). It
// shows only while `shown`; controls set that for focus that came from the keyboard, never for a
// click.
Rectangle {
    property bool shown: false
    property real shapeRadius: 0

    readonly property int gap: 3

    anchors.fill: parent
    anchors.margins: -gap
    radius: shapeRadius + gap
    color: "transparent"
    border.width: 2
    border.color: Theme.colors.accent
    visible: shown
}

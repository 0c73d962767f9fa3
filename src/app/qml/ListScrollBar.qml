import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// The scroll indicator of a screen's list: a thin rounded handle along the trailing edge, shown
// while the list scrolls or the pointer is over it, and only when the list is longer than its view.
T.ScrollBar {
    id: bar

    property var colors: Palettes.dusk

    orientation: Qt.Vertical
    policy: T.ScrollBar.AsNeeded
    hoverEnabled: true
    padding: 3
    implicitWidth: 12
    minimumSize: 0.08

    contentItem: Rectangle {
        radius: width / 2
        color: bar.colors.inkFaint
        opacity: bar.size < 1 && (bar.active || bar.hovered) ? 0.8 : 0

        Behavior on opacity {
            NumberAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }
    }
}

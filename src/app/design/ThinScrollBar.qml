import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// The thin scroll indicator along the trailing edge of a list or a column: a rounded handle, there
// only while the content is longer than its view. A list's shows while the list scrolls or the
// pointer is over it; with `keepsShowing` (the settings column) it stays faintly in view, brighter
// while hovered or dragged.
T.ScrollBar {
    id: bar

    property bool keepsShowing: false

    orientation: Qt.Vertical
    policy: T.ScrollBar.AsNeeded
    hoverEnabled: true
    padding: 3
    implicitWidth: 12
    minimumSize: 0.08
    visible: size < 1

    contentItem: Rectangle {
        implicitWidth: 6
        radius: width / 2
        color: Theme.colors.inkFaint
        opacity: bar.keepsShowing ? (bar.pressed || bar.hovered ? 0.8 : 0.45)
                                  : (bar.active || bar.hovered ? 0.8 : 0)

        Behavior on opacity {
            enabled: !bar.keepsShowing
            NumberAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }
    }
}

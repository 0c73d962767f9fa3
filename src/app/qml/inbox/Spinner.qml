import QtQuick
import QtQuick.Shapes
import Quorvantel.Design

// An indeterminate progress spinner at the large size: a three-quarter ring turning once a
// second, in the palette's dimmed ink over a faint full ring.
Item {
    id: spinner

    implicitWidth: 32
    implicitHeight: 32

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 3
        border.color: Theme.colors.divider
    }
    Shape {
        id: arc
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: Theme.colors.inkDim
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: arc.width / 2
                centerY: arc.height / 2
                radiusX: arc.width / 2 - 1.5
                radiusY: arc.height / 2 - 1.5
                startAngle: -90
                sweepAngle: 100
            }
        }
        // Only while it shows: a spinner kept out of sight would keep the window drawing.
        RotationAnimator on rotation {
            running: spinner.visible
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
}

import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Quorvantel.Design

// A circular action with a caption. Prominent: a 62-pixel circle (the lift gradient with a glow
// while enabled; half-clear glass with a dashed border while not). Plain: a 48-pixel glass circle,
// set 7 pixels lower so that a row of mixed circles has level centres. An enabled circle grows a
// little on hover unless motion is reduced; a disabled one ignores clicks.
PressableButton {
    id: control

    property string symbol
    property string title
    property string detail
    property bool prominent: false

    readonly property var look: Looks.actionCircle(Theme.colors, prominent, enabled)

    pressScale: look.pressScale
    topPadding: look.topSpace
    // The ring goes round the circle, not the caption.
    focusFrame: circleLayer
    focusRadius: look.diameter / 2
    implicitWidth: Math.max(look.diameter, captions.implicitWidth)
    implicitHeight: topPadding + look.diameter + 8 + captions.implicitHeight
    Accessible.name: title

    contentItem: content
    Column {
        id: content
        spacing: 8

        Item {
            id: circleLayer
            anchors.horizontalCenter: parent.horizontalCenter
            width: control.look.diameter
            height: control.look.diameter
            scale: Looks.actionCircleHoverScale(control.hovered, control.enabled, Motion.reduceMotion)

            Behavior on scale {
                NumberAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
            }

            DropShadow {
                anchors.fill: disc
                source: disc
                visible: control.look.glow
                verticalOffset: 7
                radius: 16
                samples: 33
                color: control.look.glowColor
                transparentBorder: true
            }
            Rectangle {
                id: disc
                anchors.fill: parent
                radius: width / 2
                color: control.look.fill
                gradient: control.look.liftFill ? lift : null
                border.width: control.look.dashedBorder || control.look.liftFill ? 0 : 1
                border.color: control.look.border
            }
            Gradient {
                id: lift
                GradientStop { position: Palettes.liftGradient.position(0); color: Palettes.liftGradient.color(0) }
                GradientStop { position: Palettes.liftGradient.position(1); color: Palettes.liftGradient.color(1) }
            }
            Shape {
                anchors.fill: parent
                visible: control.look.dashedBorder
                antialiasing: true
                layer.enabled: true
                layer.samples: 4

                ShapePath {
                    strokeColor: control.look.border
                    strokeWidth: 1
                    strokeStyle: ShapePath.DashLine
                    dashPattern: [4, 3]
                    fillColor: "transparent"
                    PathAngleArc {
                        centerX: circleLayer.width / 2
                        centerY: circleLayer.height / 2
                        radiusX: circleLayer.width / 2 - 0.5
                        radiusY: circleLayer.height / 2 - 0.5
                        startAngle: 0
                        sweepAngle: 360
                    }
                }
            }
            Symbol {
                anchors.centerIn: parent
                name: control.symbol
                size: control.look.glyphSize
                color: control.look.glyph
            }
        }

        Column {
            id: captions
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 2

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: control.title
                textFormat: Text.PlainText
                font: Face.system(11, control.look.titleWeight)
                color: control.look.title
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: control.detail !== ""
                text: control.detail
                textFormat: Text.PlainText
                font: Face.system(10)
                color: Theme.colors.inkFaint
            }
        }
    }
}

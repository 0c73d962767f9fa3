import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvantel.Design

// A capsule button 36 pixels high. Prominent: filled with the lift gradient, dark text and a
// coloured glow. Plain: a glass capsule with a border whose fill brightens on hover.
PressableButton {
    id: control

    property string title
    property string symbol
    property bool prominent: false

    readonly property var look: Looks.pill(Theme.colors, prominent, hovered)

    implicitHeight: 36
    implicitWidth: row.implicitWidth + 2 * look.sidePadding
    focusRadius: height / 2
    Accessible.name: title

    background: face
    Item {
        id: face
        DropShadow {
            anchors.fill: capsule
            source: capsule
            visible: control.look.glow
            verticalOffset: 5
            radius: 12
            samples: 25
            color: control.look.glowColor
            transparentBorder: true
        }
        Rectangle {
            id: capsule
            anchors.fill: parent
            radius: height / 2
            color: control.look.fill
            border.width: control.prominent ? 0 : 1
            border.color: control.look.border
            gradient: control.look.liftFill ? lift : null

            Behavior on color {
                ColorAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
            }
        }
        Gradient {
            id: lift
            GradientStop { position: Palettes.liftGradient.position(0); color: Palettes.liftGradient.color(0) }
            GradientStop { position: Palettes.liftGradient.position(1); color: Palettes.liftGradient.color(1) }
        }
    }

    contentItem: content
    Item {
        id: content
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8

            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                visible: control.symbol !== ""
                name: control.symbol
                size: 12
                color: control.look.foreground
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.title
                textFormat: Text.PlainText
                font: Face.system(13.5, control.look.titleWeight)
                color: control.look.foreground
            }
        }
    }
}

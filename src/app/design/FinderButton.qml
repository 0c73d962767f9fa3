import QtQuick
import Quorvantel.Design

// The small round button rows show beside an item to reveal it in the file manager. Invisible
// while `visible` is false (it keeps its place and ignores clicks), with the tooltip `help`.
PressableButton {
    id: control

    property string help
    property bool shown: true
    property real size: 24

    implicitWidth: size
    implicitHeight: size
    focusRadius: size / 2
    opacity: shown ? Looks.pressOpacity(down, Motion.reduceMotion) : 0
    enabled: shown
    Accessible.name: help

    background: Rectangle {
        radius: width / 2
        color: control.hovered ? control.colors.accentSoft : control.colors.glass
        border.width: 1
        border.color: control.hovered ? control.colors.accentSoftEdge : control.colors.glassEdge

        Behavior on color {
            ColorAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "arrow.up.forward"
            size: 0.39 * control.size
            color: control.hovered ? control.colors.accent : control.colors.inkDim
        }
    }

    DesignToolTip {
        colors: control.colors
        text: control.help
        visible: control.hovered && control.help !== ""
    }
}

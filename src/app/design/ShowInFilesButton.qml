import QtQuick
import Quorvantel.Design

// The small round button rows show beside an item to show it in Files (selected in its folder).
// Invisible while `shown` is false (it keeps its place and ignores clicks), with the tooltip
// `help`.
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
        color: control.hovered ? Theme.colors.accentSoft : Theme.colors.glass
        border.width: 1
        border.color: control.hovered ? Theme.colors.accentSoftEdge : Theme.colors.glassEdge

        Behavior on color {
            ColorAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }
    }
    contentItem: Item {
        Symbol {
            anchors.centerIn: parent
            name: "arrow.up.forward"
            size: 0.39 * control.size
            color: control.hovered ? Theme.colors.accent : Theme.colors.inkDim
        }
    }

    DesignToolTip {
        text: control.help
        visible: control.hovered && control.help !== ""
    }
}

import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// The press style every clickable control shares: while pressed the control shrinks to
// `pressScale`, or, under Reduce Motion, keeps its size and dims; both on the shared curve.
// Content and background come from the control built on it.
T.AbstractButton {
    id: control

    property real pressScale: 0.97

    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    scale: Looks.pressScale(control.down, Motion.reduceMotion, control.pressScale)
    opacity: Looks.pressOpacity(control.down, Motion.reduceMotion)

    Behavior on scale {
        NumberAnimation { duration: Motion.pressDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }
    Behavior on opacity {
        NumberAnimation { duration: Motion.pressDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }
}

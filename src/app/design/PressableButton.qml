import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// The press style every clickable control shares: while pressed the control shrinks to
// `pressScale`, or, under Reduce Motion, keeps its size and dims; both on the shared curve.
// Content and background come from the control built on it. Reached with Tab, it draws the focus
// ring around `focusFrame` (the control itself unless it names the part that looks like the
// button), whose corner radius is `focusRadius`.
T.AbstractButton {
    id: control

    property real pressScale: 0.97
    property Item focusFrame: control
    property real focusRadius: 6

    // As large as its content, in whole pixels: a layout rounds a fractional width down and would
    // cut a text short.
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            Math.ceil(implicitContentWidth) + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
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

    FocusRing {
        objectName: "focusRing"
        parent: control.focusFrame
        shapeRadius: control.focusRadius
        shown: control.visualFocus
    }
}

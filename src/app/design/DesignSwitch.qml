import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// A small switch, tinted with the palette's accent fill while on; reached with Tab, it draws the
// focus ring. It shows `value` and reports a flip through `flipped`; the owner stores the value
// and feeds it back, so the switch never keeps a copy of its own.
T.Switch {
    id: control

    property bool value: false

    signal flipped(bool value)

    checked: value
    onToggled: {
        const wanted = checked;
        checked = Qt.binding(() => control.value);
        control.flipped(wanted);
    }

    implicitWidth: 32
    implicitHeight: 18
    padding: 0
    hoverEnabled: true

    indicator: Rectangle {
        width: control.width
        height: control.height
        radius: height / 2

        FocusRing {
            objectName: "focusRing"
            shapeRadius: parent.radius
            shown: control.visualFocus
        }
        color: Looks.switchTrack(Theme.colors, control.checked)
        opacity: control.enabled ? 1 : 0.5

        Behavior on color {
            ColorAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }

        Rectangle {
            width: parent.height - 4
            height: width
            radius: width / 2
            y: 2
            x: control.checked ? parent.width - width - 2 : 2
            color: "white"
            border.width: 0.5
            border.color: Qt.rgba(0, 0, 0, 0.12)

            Behavior on x {
                enabled: !Motion.reduceMotion
                NumberAnimation { duration: Motion.pressDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
            }
        }
    }
    contentItem: null
}

import QtQuick
import Quorvantel.Design

// A text that cross-fades to each new value: the old text fades out while the new one fades in,
// over the duration of a change of state on the shared curve.
Item {
    id: fader

    property string text
    property font font
    property color color

    implicitWidth: Math.max(front.implicitWidth, back.implicitWidth)
    implicitHeight: Math.max(front.implicitHeight, back.implicitHeight)

    onTextChanged: show()
    Component.onCompleted: show()

    function show() {
        if (front.text === text) return
        if (front.text !== "") {
            back.text = front.text
            fade.restart()
        }
        front.text = text
    }

    Text {
        id: back
        width: parent.width
        opacity: 0
        textFormat: Text.PlainText
        font: fader.font
        color: fader.color
        wrapMode: Text.Wrap
    }
    Text {
        id: front
        width: parent.width
        textFormat: Text.PlainText
        font: fader.font
        color: fader.color
        wrapMode: Text.Wrap
    }

    ParallelAnimation {
        id: fade
        NumberAnimation { target: front; property: "opacity"; from: 0; to: 1; duration: Motion.stateDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        NumberAnimation { target: back; property: "opacity"; from: 1; to: 0; duration: Motion.stateDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }
}

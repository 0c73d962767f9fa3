import QtQuick
import Quorvantel.Design

// A 6-pixel dot in `color` beside a small faint caption. Its implicit width holds the caption
// whole (text widths are fractional; a layout rounds them), so a layout never cuts it short.
Item {
    id: dot

    property color color: Theme.colors.green
    property string text

    implicitWidth: 6 + 7 + Math.ceil(caption.implicitWidth)
    implicitHeight: Math.max(6, caption.implicitHeight)

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: dot.color
    }
    Text {
        id: caption
        objectName: "statusText"
        x: 13
        anchors.verticalCenter: parent.verticalCenter
        text: dot.text
        textFormat: Text.PlainText
        font: Face.micro
        color: Theme.colors.inkFaint
    }
}

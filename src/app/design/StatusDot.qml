import QtQuick
import Quorvantel.Design

// A 6-pixel dot in `color` beside a small faint caption.
Row {
    property var colors: Palettes.dusk
    property color color: colors.green
    property string text

    spacing: 7

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 6
        height: 6
        radius: 3
        color: parent.color
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: parent.text
        textFormat: Text.PlainText
        font: Face.micro
        color: parent.colors.inkFaint
    }
}

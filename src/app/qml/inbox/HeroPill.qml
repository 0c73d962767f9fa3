import QtQuick
import Quorvantel.Design

// The Filed screen's capsule on the hero card: white text on a faint white capsule with a white
// edge, 32 high.
PressableButton {
    id: pill

    property string title

    implicitHeight: 32
    implicitWidth: label.implicitWidth + 28
    focusRadius: height / 2
    Accessible.name: title

    background: Rectangle {
        radius: height / 2
        color: Qt.rgba(1, 1, 1, 0.2)
        border.width: 1
        border.color: Qt.rgba(1, 1, 1, 0.3)
    }
    contentItem: content
    Item {
        id: content
        Text {
            id: label
            anchors.centerIn: parent
            text: pill.title
            textFormat: Text.PlainText
            font: Face.system(12.5, Font.Medium)
            color: "white"
        }
    }
}

import QtQuick
import Quorvantel
import Quorvantel.Design

// One filter pill of the Activity header: a capsule around its label in the colours it is given;
// a pill with `bordered` set gets a 1-pixel glass-edge border inside its edge.
PressableButton {
    id: pill

    property string label
    property color fill
    property color ink
    property bool bordered: false

    implicitWidth: text.implicitWidth + 26
    implicitHeight: text.implicitHeight + 10
    focusRadius: height / 2
    Accessible.name: label

    background: Rectangle {
        radius: height / 2
        color: pill.fill
        border.width: pill.bordered ? 1 : 0
        border.color: Theme.colors.glassEdge
    }
    contentItem: text
    Text {
        id: text
        text: pill.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Face.label
        color: pill.ink
    }
}

import QtQuick
import Quorvantel.Design

// A small capsule with one line of text and an optional leading icon (any component).
Rectangle {
    id: chip

    property string text
    property Component icon: null

    implicitWidth: row.implicitWidth + 18
    implicitHeight: row.implicitHeight + 8
    radius: height / 2
    color: Theme.colors.glass
    border.width: 1
    border.color: Theme.colors.glassEdge

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5

        Loader {
            anchors.verticalCenter: parent.verticalCenter
            active: chip.icon !== null
            visible: active
            sourceComponent: chip.icon
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.text
            textFormat: Text.PlainText
            font: Face.micro
            color: Theme.colors.inkDim
        }
    }
}

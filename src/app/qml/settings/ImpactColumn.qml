import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// One column of the start-over sheet: a tinted caps title over wrapping lines, on a card washed
// in the tint.
Rectangle {
    id: column

    property string title
    property color tint: Theme.colors.red
    property var lines: []

    implicitWidth: layout.implicitWidth + 32
    implicitHeight: layout.implicitHeight + 28
    radius: 13
    color: Looks.scaledOpacity(tint, 0.08)
    border.width: 1
    border.color: Looks.scaledOpacity(tint, 0.25)

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 8

        Text {
            text: Looks.caps(column.title)
            textFormat: Text.PlainText
            font: Face.tracked(Face.caps, 1.4)
            color: column.tint
        }
        Repeater {
            model: column.lines

            Text {
                id: line
                required property string modelData

                Layout.fillWidth: true
                text: line.modelData
                textFormat: Text.PlainText
                font: Face.system(12.5)
                color: Theme.colors.inkDim
                wrapMode: Text.Wrap
            }
        }
    }
}

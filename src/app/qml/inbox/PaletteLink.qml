import QtQuick
import Quorvantel.Design

// A link of the palette's footer: a symbol and a title in the dimmed ink, 28 high.
PressableButton {
    id: link

    property string title
    property string symbol

    implicitHeight: 28
    implicitWidth: row.implicitWidth + 16
    focusRadius: 7
    Accessible.name: title

    contentItem: content
    Item {
        id: content
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: link.symbol
                size: 11.5
                color: Theme.colors.inkDim
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: link.title
                textFormat: Text.PlainText
                font: Face.system(12, Font.Medium)
                color: Theme.colors.inkDim
            }
        }
    }
}

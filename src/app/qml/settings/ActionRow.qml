import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// A full-width row button of a card: the symbol and the title in the accent colour, 42 high.
PressableButton {
    id: control

    property string symbol
    property string title

    Layout.fillWidth: true
    implicitHeight: 42
    implicitWidth: layout.implicitWidth + 32
    Accessible.name: title

    background: Item {}
    contentItem: content
    Item {
        id: content
        RowLayout {
            id: layout
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 11

            Item {
                implicitWidth: 16
                implicitHeight: 16

                Symbol {
                    anchors.centerIn: parent
                    name: control.symbol
                    size: 11
                    color: Theme.colors.accent
                }
            }
            Text {
                Layout.fillWidth: true
                text: control.title
                textFormat: Text.PlainText
                font: Face.body
                color: Theme.colors.accent
            }
        }
    }
}

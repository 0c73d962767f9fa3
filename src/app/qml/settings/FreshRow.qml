import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// A reset row: the title over a wrapping detail, and a capsule button (red when destructive).
Item {
    id: row

    property string title
    property string detail
    property string button
    property bool destructive: false

    signal clicked()

    Layout.fillWidth: true
    implicitWidth: layout.implicitWidth + 32
    implicitHeight: layout.implicitHeight + 28

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 16

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: Face.system(13.5, Font.DemiBold)
                color: Theme.colors.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: row.detail
                textFormat: Text.PlainText
                font: Face.label
                color: Theme.colors.inkDim
                wrapMode: Text.Wrap
            }
        }
        PressableButton {
            objectName: "button"
            focusRadius: height / 2
            Layout.leftMargin: 8 + parent.spacing  // a spacer of at least 8 between two gaps
            implicitHeight: 32
            implicitWidth: label.implicitWidth + 28
            Accessible.name: row.button
            onClicked: row.clicked()

            background: Rectangle {
                radius: height / 2
                color: row.destructive ? Looks.scaledOpacity(Theme.colors.red, 0.12) : Theme.colors.glass
                border.width: 1
                border.color: row.destructive ? Looks.scaledOpacity(Theme.colors.red, 0.35) : Theme.colors.glassEdge
            }
            contentItem: content
            Item {
                id: content
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: row.button
                    textFormat: Text.PlainText
                    font: Face.system(12.5, Font.Medium)
                    color: row.destructive ? Theme.colors.red : Theme.colors.ink
                }
            }
        }
    }
}

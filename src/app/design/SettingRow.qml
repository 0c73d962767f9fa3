import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// A row of a settings card: the title over a wrapping detail (left out when empty), and the
// trailing items (whatever is declared inside: a switch, a menu, a link) at least 10 away.
// `alignment` places the text and the trailing items vertically.
Item {
    id: row

    property string title
    property string detail
    property int alignment: Qt.AlignVCenter
    default property alias trailing: trailingRow.data

    Layout.fillWidth: true
    implicitWidth: layout.implicitWidth + 32
    implicitHeight: layout.implicitHeight + 26

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 13
        anchors.bottomMargin: 13
        spacing: 14

        ColumnLayout {
            Layout.alignment: row.alignment
            Layout.fillWidth: true
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: Face.body
                color: Theme.colors.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                visible: row.detail !== ""
                text: row.detail
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.inkFaint
                wrapMode: Text.Wrap
            }
        }
        RowLayout {
            id: trailingRow
            Layout.alignment: row.alignment
            Layout.leftMargin: 10 + parent.spacing  // a spacer of at least 10 between two gaps
            spacing: 14
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// The title bar of a screen, 56 pixels high: the title, an optional one-line subtitle, flexible
// space and the trailing items (whatever is declared inside the header).
Item {
    id: header

    property string title
    property string subtitle
    default property alias trailing: trailingRow.data

    implicitHeight: 56
    implicitWidth: layout.implicitWidth + 60
    Layout.fillWidth: true

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        spacing: 12

        Text {
            text: header.title
            textFormat: Text.PlainText
            font: Face.title
            color: Theme.colors.ink
        }
        Text {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            visible: header.subtitle !== ""
            text: header.subtitle
            textFormat: Text.PlainText
            font: Face.label
            color: Theme.colors.inkFaint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            Layout.fillWidth: !subtitleShown
            Layout.minimumWidth: 8
            readonly property bool subtitleShown: header.subtitle !== ""
        }
        Row {
            id: trailingRow
            spacing: 12
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// The note at the foot of the settings: a lock and what leaves the computer, wrapping.
RowLayout {
    id: note

    property string text

    spacing: 10

    Symbol {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 1
        name: "lock"
        size: 11
        color: Theme.colors.inkFaint
    }
    Text {
        Layout.alignment: Qt.AlignTop
        Layout.fillWidth: true
        text: note.text
        textFormat: Text.PlainText
        font: Face.micro
        color: Theme.colors.inkFaint
        wrapMode: Text.Wrap
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// A settings row: the title over a wrapping detail, and a switch at the trailing edge. The switch
// shows `checked` and reports a flip through `toggled`; the owner stores the value and feeds it
// back, so the row never keeps a copy of its own.
Item {
    id: row

    property var colors: Palettes.dusk
    property string title
    property string detail
    property bool checked: false

    signal toggled(bool on)

    implicitWidth: layout.implicitWidth + 32
    implicitHeight: layout.implicitHeight + 26
    Layout.fillWidth: true

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 13
        anchors.bottomMargin: 13
        spacing: 14

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            spacing: 3

            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: Face.body
                color: row.colors.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: row.detail
                textFormat: Text.PlainText
                font: Face.micro
                color: row.colors.inkFaint
                wrapMode: Text.Wrap
            }
        }
        DesignSwitch {
            id: toggle
            Layout.alignment: Qt.AlignTop
            Layout.leftMargin: 10 + parent.spacing  // a spacer of at least 10 between two gaps
            colors: row.colors
            checked: row.checked
            Accessible.name: row.title
            onToggled: {
                const on = checked;
                checked = Qt.binding(() => row.checked);
                row.toggled(on);
            }
        }
    }
}

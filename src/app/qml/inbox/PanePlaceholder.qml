import QtQuick
import Quorvantel.Design

// What the mode column shows for a pane that is not built yet: a card at the top saying so.
Item {
    id: pane

    property var colors: Palettes.dusk
    property string title
    property string detail

    GlassCard {
        width: parent.width
        height: message.implicitHeight + 44
        radius: 18
        colors: pane.colors

        Column {
            id: message
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 22
            spacing: 6

            Text {
                width: parent.width
                text: pane.title
                textFormat: Text.PlainText
                font: Face.row
                color: pane.colors.ink
                wrapMode: Text.Wrap
            }
            Text {
                width: parent.width
                text: pane.detail
                textFormat: Text.PlainText
                font: Face.body
                color: pane.colors.inkDim
                wrapMode: Text.Wrap
            }
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// One entry of a choice menu, from a row of its choices (the roles `value`, `label` and `chosen`):
// a check beside the chosen entry, then its label as plain text. Asks for its value through
// `picked` when triggered.
T.MenuItem {
    id: item

    required property int value
    required property string label
    required property bool chosen

    signal picked(int value)

    hoverEnabled: true
    padding: 6
    leftPadding: 8
    rightPadding: 12
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    implicitHeight: row.implicitHeight + topPadding + bottomPadding
    width: parent ? parent.width : implicitWidth
    Accessible.name: item.label
    Accessible.checked: item.chosen
    onTriggered: item.picked(item.value)

    contentItem: content
    Item {
        id: content
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight

        Row {
            id: row
            spacing: 6

            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "checkmark"
                size: 11
                opacity: item.chosen ? 1 : 0
                color: item.highlighted ? Palettes.onLift : Theme.colors.ink
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: item.label
                textFormat: Text.PlainText
                font: Face.body
                color: item.highlighted ? Palettes.onLift : Theme.colors.ink
            }
        }
    }
    background: Rectangle {
        radius: 5
        color: item.highlighted ? Theme.colors.accent : "transparent"
    }
}

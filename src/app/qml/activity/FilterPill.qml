import QtQuick
import Quorvantel
import Quorvantel.Design

// One filter pill of the Activity header, from a row of the Activity model's filters (the roles
// `raw`, `label` and `selected`): a capsule around its label, in the selected pill's colours or
// as glass with a 1-pixel glass-edge border inside its edge. Asks for its filter through `picked`.
PressableButton {
    id: pill

    required property string raw
    required property string label
    required property bool selected

    signal picked(string raw)

    objectName: "filter-" + pill.raw
    implicitWidth: text.implicitWidth + 26
    implicitHeight: text.implicitHeight + 10
    focusRadius: height / 2
    Accessible.name: pill.label
    onClicked: pill.picked(pill.raw)

    background: Rectangle {
        radius: height / 2
        color: Looks.filterPillFill(Theme.colors, pill.selected)
        border.width: pill.selected ? 0 : 1
        border.color: Theme.colors.glassEdge
    }
    contentItem: text
    Text {
        id: text
        text: pill.label
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font: Face.label
        color: Looks.filterPillText(Theme.colors, pill.selected)
    }
}

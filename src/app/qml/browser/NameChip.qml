import QtQuick
import Quorvantel.Design

// One name the new-folder pane suggests, as an item of its list of names: a chip that asks,
// through `chosen`, for its name to become the folder's. `selected` while it is the name.
PressableButton {
    id: chip

    required property string modelData
    property bool selected: false

    signal chosen(string name)

    objectName: "nameChip"
    focusRadius: height / 2
    implicitWidth: chipText.implicitWidth + 24
    implicitHeight: chipText.implicitHeight + 10
    Accessible.name: chip.modelData
    onClicked: chip.chosen(chip.modelData)
    background: Rectangle {
        radius: height / 2
        color: chip.selected ? Theme.colors.accentSoft : Theme.colors.glass
        border.width: 1
        border.color: chip.selected ? Theme.colors.accentSoftEdge : Theme.colors.glassEdge
    }
    contentItem: chipText
    Text {
        id: chipText
        text: chip.modelData
        textFormat: Text.PlainText
        font: Face.label
        color: chip.selected ? Theme.colors.ink : Theme.colors.inkDim
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}

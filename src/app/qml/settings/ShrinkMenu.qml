import QtQuick
import QtQml.Models
import Quorvantel.Design

// A small pop-up menu button: the chosen choice's label and the up-down chevron; clicking opens
// the entries with a check beside the chosen one. Reports a pick through `chosen`.
PressableButton {
    id: control

    // The entries as rows with the roles `value`, `label` and `chosen`.
    property var entries: null
    property string label

    signal chosen(int value)

    implicitHeight: 24
    implicitWidth: row.implicitWidth + 20
    focusRadius: 6
    Accessible.name: label
    onClicked: menu.popup(control, 0, control.height + 4)

    background: Rectangle {
        radius: 6
        color: control.hovered ? Looks.scaledOpacity(Theme.colors.glass, 1.6) : Theme.colors.glass
        border.width: 1
        border.color: Theme.colors.glassEdge
    }
    contentItem: content
    Item {
        id: content
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 6

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: control.label
                textFormat: Text.PlainText
                font: Face.label
                color: Theme.colors.ink
            }
            Symbol {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.up.chevron.down"
                size: 10
                color: Theme.colors.inkDim
            }
        }
    }

    RevealMenu {
        id: menu

        Instantiator {
            model: control.entries
            // An entry's pick is taken here, where the button is in scope.
            onObjectAdded: (index, object) => {
                menu.insertItem(index, object);
                (object as ChoiceMenuItem).picked.connect(value => control.chosen(value));
            }
            onObjectRemoved: (index, object) => menu.removeItem(object)

            ChoiceMenuItem {}
        }
    }
}

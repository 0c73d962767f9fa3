import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// "Put it inside": where the new folder goes, a menu of the places' top levels and of likely
// folders, and a search of any folder by name whose hit becomes the parent. The choices and the
// texts are the picker model's.
ColumnLayout {
    id: picker

    required property ParentPickerModel model

    spacing: 8

    CapsLabel {
        caption: picker.model.caption
    }

    PressableButton {
        objectName: "parentMenuButton"
        focusRadius: 9
        Layout.fillWidth: true
        implicitHeight: 34
        pressScale: 1
        Accessible.name: picker.model.label
        onClicked: menu.popup(0, height + 4)
        background: WellField {
            radius: 9
        }
        contentItem: Item {
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 9

                FolderGlyph {
                    place: picker.model.parentPlace
                    size: 13
                }
                Text {
                    objectName: "parentLabel"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: picker.model.label
                    textFormat: Text.PlainText
                    font: Face.body
                    color: Theme.colors.ink
                    elide: Text.ElideLeft
                    maximumLineCount: 1
                }
                Symbol {
                    Layout.leftMargin: 6
                    name: "chevron.up.chevron.down"
                    size: 9
                    color: Theme.colors.inkFaint
                }
            }
        }
    }

    RevealMenu {
        id: menu
        objectName: "parentMenu"

        // The items' choices are taken here, where the picker's model is in scope.
        Instantiator {
            id: placeChoices
            model: picker.model.placeItems
            delegate: ParentChoiceItem {}
            onObjectAdded: (index, item) => {
                menu.insertItem(index, item)
                const choice = item as ParentChoiceItem
                choice.chosen.connect(choiceID => picker.model.pick(choiceID))
            }
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
        T.MenuSeparator {
            visible: placeChoices.count > 0
            height: visible ? implicitHeight : 0
            padding: 4
            contentItem: Rectangle {
                implicitHeight: 1
                color: Theme.colors.divider
            }
        }
        Instantiator {
            model: picker.model.folderItems
            delegate: ParentChoiceItem {}
            onObjectAdded: (index, item) => {
                menu.insertItem(picker.model.placeItems.rowCount() + 1 + index, item)
                const choice = item as ParentChoiceItem
                choice.chosen.connect(choiceID => picker.model.pick(choiceID))
            }
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
    }

    WellField {
        Layout.fillWidth: true
        Layout.preferredHeight: 30
        radius: 9

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 9

            Symbol {
                name: "magnifyingglass"
                size: 11
                color: Theme.colors.inkFaint
            }
            HintedInput {
                id: field
                objectName: "parentSearchField"
                Layout.fillWidth: true
                font: Face.body
                hint: picker.model.searchPrompt
                text: picker.model.query
                onTextEdited: picker.model.query = text
            }
        }
    }

    GlassCard {
        objectName: "parentMatches"
        Layout.fillWidth: true
        implicitHeight: matchColumn.implicitHeight + 8
        visible: picker.model.matches.count > 0
        radius: 12

        Column {
            id: matchColumn
            y: 4
            width: parent.width
            spacing: 2

            Repeater {
                model: picker.model.matches
                // The rows' choices are taken here, where the picker's model is in scope.
                onItemAdded: (index, item) =>
                    (item as ParentMatchRow).chosen.connect(folderID => picker.model.pickMatch(folderID))

                delegate: ParentMatchRow {
                    width: parent.width
                }
            }
        }
    }
}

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

    required property var model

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
                    place: Icons.cloudPlace(picker.model.parentID, picker.model.places)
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

        Instantiator {
            model: picker.model.placeItems
            delegate: RevealMenuItem {
                id: placeItem
                required property var modelData
                title: placeItem.modelData.title
                onTriggered: picker.model.pick(placeItem.modelData.id)
            }
            onObjectAdded: (index, item) => menu.insertItem(index, item)
            onObjectRemoved: (index, item) => menu.removeItem(item)
        }
        T.MenuSeparator {
            visible: picker.model.placeItems.length > 0
            height: visible ? implicitHeight : 0
            padding: 4
            contentItem: Rectangle {
                implicitHeight: 1
                color: Theme.colors.divider
            }
        }
        Instantiator {
            model: picker.model.folderItems
            delegate: RevealMenuItem {
                id: folderItem
                required property var modelData
                title: folderItem.modelData.title
                onTriggered: picker.model.pick(folderItem.modelData.id)
            }
            onObjectAdded: (index, item) =>
                menu.insertItem(picker.model.placeItems.length + 1 + index, item)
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

                delegate: PressableButton {
                    id: match
                    required property string folderID
                    required property string path
                    required property string displayPath
                    objectName: "parentMatch"
                    width: matchColumn.width
                    implicitHeight: 28
                    Accessible.name: displayPath
                    onClicked: picker.model.pickMatch(folderID)
                    background: Item {}
                    contentItem: Item {
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 12
                            anchors.rightMargin: 12
                            spacing: 9

                            FolderGlyph {
                                place: Icons.cloudPlace(match.path, picker.model.places)
                                size: 12
                            }
                            Text {
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                text: match.displayPath
                                textFormat: Text.PlainText
                                font: Face.body
                                color: Theme.colors.inkDim
                                elide: Text.ElideLeft
                                maximumLineCount: 1
                            }
                        }
                    }
                }
            }
        }
    }
}

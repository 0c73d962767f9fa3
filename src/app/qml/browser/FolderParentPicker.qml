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
    property var colors: Palettes.dusk

    spacing: 8

    CapsLabel {
        colors: picker.colors
        caption: picker.model.caption
    }

    PressableButton {
        objectName: "parentMenuButton"
        colors: picker.colors
        focusRadius: 9
        Layout.fillWidth: true
        implicitHeight: 34
        pressScale: 1
        Accessible.name: picker.model.label
        onClicked: menu.popup(0, height + 4)
        background: WellField {
            radius: 9
            colors: picker.colors
        }
        contentItem: Item {
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 9

                FolderGlyph {
                    colors: picker.colors
                    path: picker.model.parentID
                    roots: picker.model.places
                    size: 13
                }
                Text {
                    objectName: "parentLabel"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    text: picker.model.label
                    textFormat: Text.PlainText
                    font: Face.body
                    color: picker.colors.ink
                    elide: Text.ElideLeft
                    maximumLineCount: 1
                }
                Symbol {
                    Layout.leftMargin: 6
                    name: "chevron.up.chevron.down"
                    size: 9
                    color: picker.colors.inkFaint
                }
            }
        }
    }

    RevealMenu {
        id: menu
        objectName: "parentMenu"
        colors: picker.colors

        Instantiator {
            model: picker.model.placeItems
            delegate: RevealMenuItem {
                required property var modelData
                title: modelData.title
                onTriggered: picker.model.pick(modelData.id)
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
                color: picker.colors.divider
            }
        }
        Instantiator {
            model: picker.model.folderItems
            delegate: RevealMenuItem {
                required property var modelData
                title: modelData.title
                onTriggered: picker.model.pick(modelData.id)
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
        colors: picker.colors

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 9

            Symbol {
                name: "magnifyingglass"
                size: 11
                color: picker.colors.inkFaint
            }
            HintedInput {
                id: field
                objectName: "parentSearchField"
                Layout.fillWidth: true
                font: Face.body
                colors: picker.colors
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
        colors: picker.colors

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
                    colors: picker.colors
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
                                colors: picker.colors
                                path: match.path
                                roots: picker.model.places
                                size: 12
                            }
                            Text {
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                text: match.displayPath
                                textFormat: Text.PlainText
                                font: Face.body
                                color: picker.colors.inkDim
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

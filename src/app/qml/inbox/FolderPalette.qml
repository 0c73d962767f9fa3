import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Quorvantel.Design

// The folder palette: a card holding the search field, the rows (or what to do without any) and
// a footer with two links and the key hint. The arrow keys move the active row, Return files into
// it, Escape clears the search; the rows, the active row and every action are the palette model's.
Item {
    id: card

    required property var model
    property var colors: Palettes.dusk

    readonly property var palette: model.palette
    readonly property int rowHeight: 38

    implicitHeight: column.implicitHeight

    RectangularGlow {
        anchors.fill: parent
        glowRadius: 10
        spread: 0
        cornerRadius: 18 + glowRadius
        color: Qt.rgba(Palettes.heroGlow.r, Palettes.heroGlow.g, Palettes.heroGlow.b, 0.18)
    }
    Rectangle {
        anchors.fill: parent
        radius: 18
        color: card.colors.glass
        border.width: 1
        border.color: Qt.rgba(card.colors.accent.r, card.colors.accent.g, card.colors.accent.b, 0.4)
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        // The search row: a click anywhere on it puts the focus in the field.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: 54

            MouseArea {
                anchors.fill: parent
                onPressed: field.forceActiveFocus()
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                spacing: 11

                Symbol {
                    name: "magnifyingglass"
                    size: 15
                    color: card.colors.accent
                }
                HintedInput {
                    id: field
                    objectName: "searchField"
                    Layout.fillWidth: true
                    font: Face.system(16)
                    colors: card.colors
                    hint: "Search any folder"
                    text: card.palette.query
                    onTextEdited: card.palette.query = text

                    Keys.onDownPressed: event => event.accepted = card.palette.step(1)
                    Keys.onUpPressed: event => event.accepted = card.palette.step(-1)
                    Keys.onReturnPressed: card.model.fileToTarget()
                    Keys.onEnterPressed: card.model.fileToTarget()
                    Keys.onEscapePressed: card.palette.escape()

                    Connections {
                        target: card.model
                        function onFocusSearch() { field.forceActiveFocus() }
                    }
                }
                PressableButton {
                    objectName: "clearButton"
                    colors: card.colors
                    focusRadius: width / 2
                    visible: card.palette.searching
                    implicitWidth: 16
                    implicitHeight: 16
                    Accessible.name: "Clear"
                    onClicked: card.palette.clear()
                    contentItem: Symbol {
                        name: "xmark.circle.fill"
                        size: 12
                        color: card.colors.inkFaint
                    }
                    DesignToolTip {
                        colors: card.colors
                        text: "Clear"
                        visible: parent.hovered
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: card.colors.divider
        }

        // The rows, or what to do without any, in room kept for as many rows as the palette can
        // show: rows arriving or leaving after the document shows move nothing below the card.
        // The rows stand in a positioner, not a layout: they are replaced while the user types,
        // and a layout must never hold on to a row that is gone.
        Item {
            objectName: "paletteList"
            Layout.fillWidth: true
            Layout.preferredHeight: 2 * 8 + card.rowHeight * card.palette.roomForRows

            Column {
                id: rowColumn
                objectName: "paletteRows"
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 0
                visible: card.palette.rowCount > 0

                Repeater {
                    model: card.palette.rows
                    PaletteRow {
                        objectName: "paletteRow-" + index
                        width: rowColumn.width
                        implicitHeight: card.rowHeight
                        colors: card.colors
                        places: card.palette.places
                        highlighted: index === card.palette.targetIndex
                        onClicked: card.palette.fileRow(index)
                        onNeverSuggest: card.palette.neverSuggestRow(index)
                        // No row changes under a pointer that is pressing one.
                        onPressedChanged: card.palette.rowsHeld = pressed
                    }
                }
            }
            ColumnLayout {
                objectName: "paletteEmpty"
                x: 18
                y: 14
                width: parent.width - 36
                visible: card.palette.rowCount === 0
                spacing: 4

                Text {
                    Layout.fillWidth: true
                    text: card.palette.emptyTitle
                    textFormat: Text.PlainText
                    font: Face.row
                    color: card.colors.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: card.palette.emptyDetail
                    textFormat: Text.PlainText
                    font: Face.body
                    color: card.colors.inkFaint
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: card.colors.divider
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 14

            PaletteLink {
                objectName: "browseLink"
                colors: card.colors
                title: "Browse all folders"
                symbol: "folder"
                onClicked: card.model.browseAll()
            }
            PaletteLink {
                objectName: "newFolderLink"
                colors: card.colors
                title: "New folder"
                symbol: "folder.badge.plus"
                onClicked: card.model.newFolder()
            }
            Item {
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            Text {
                text: "↑↓ move · ↵ file"
                textFormat: Text.PlainText
                font: Face.micro
                color: card.colors.inkFaint
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Quorvantel
import Quorvantel.Design

// The folder palette: a card holding the search field, the rows (or what to do without any) and
// a footer with two links and the key hint. The arrow keys move the active row, Return files into
// it, Escape clears the search; the rows, the active row and every action are the palette model's.
Item {
    id: card

    required property InboxScreenModel model

    readonly property FolderPaletteModel palette: card.model.palette
    readonly property int rowHeight: 38
    // How many rows the card has room for: as many as the palette can show, unless the panel
    // holding it sets fewer.
    property int rowsShown: card.palette.roomForRows
    readonly property int searchRowHeight: 54
    readonly property int footerHeight: 40
    // The card without its rows: the search row, two dividers, the footer and the rows' padding.
    readonly property int chromeHeight: searchRowHeight + 1 + 2 * 8 + 1 + footerHeight

    implicitHeight: column.implicitHeight

    // The rows scrolled back to the first, as in a palette just made.
    function showFromTop() {
        rowList.positionViewAtBeginning();
    }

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
        color: Theme.colors.glass
        border.width: 1
        border.color: Qt.rgba(Theme.colors.accent.r, Theme.colors.accent.g, Theme.colors.accent.b, 0.4)
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        // The search row: a click anywhere on it puts the focus in the field.
        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: card.searchRowHeight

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
                    color: Theme.colors.accent
                }
                HintedInput {
                    id: field
                    objectName: "searchField"
                    Layout.fillWidth: true
                    font: Face.system(16)
                    hint: "Search any folder"
                    text: card.palette.query
                    onTextEdited: card.palette.query = text

                    Keys.onDownPressed: event => event.accepted = card.palette.step(1)
                    Keys.onUpPressed: event => event.accepted = card.palette.step(-1)
                    Keys.onReturnPressed: card.model.fileToTarget()
                    Keys.onEnterPressed: card.model.fileToTarget()
                    Keys.onEscapePressed: card.palette.escape()

                    // A palette drawn out of sight is disabled and leaves the keyboard where it is.
                    // In a window in the background (a document landed while the user works
                    // elsewhere) the field only takes the focus the window gives back as it comes
                    // forward: a cursor blinking where nobody types would keep the window drawing.
                    Connections {
                        target: card.model
                        function onFocusSearch() {
                            if (!field.enabled) return
                            field.forceActiveFocus()
                            if (!field.Window.active) field.Window.contentItem.focus = false
                        }
                    }
                }
                PressableButton {
                    id: clearButton
                    objectName: "clearButton"
                    focusRadius: width / 2
                    visible: card.palette.searching
                    implicitWidth: 16
                    implicitHeight: 16
                    Accessible.name: "Clear"
                    onClicked: card.palette.clear()
                    contentItem: Symbol {
                        name: "xmark.circle.fill"
                        size: 12
                        color: Theme.colors.inkFaint
                    }
                    DesignToolTip {
                        text: "Clear"
                        visible: clearButton.hovered
                    }
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.divider
        }

        // The rows, or what to do without any, in room kept for as many rows as the palette can
        // show (or as fit, when the window is short; the rest scroll): rows arriving or leaving
        // after the document shows move nothing below the card.
        Item {
            objectName: "paletteList"
            Layout.fillWidth: true
            Layout.preferredHeight: 2 * 8 + card.rowHeight * card.rowsShown

            PaletteList {
                id: rowList
                objectName: "paletteRows"
                anchors.fill: parent
                anchors.margins: 8
                visible: card.palette.rowCount > 0
                folders: card.palette
                rowHeight: card.rowHeight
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
                    color: Theme.colors.ink
                }
                Text {
                    Layout.fillWidth: true
                    text: card.palette.emptyDetail
                    textFormat: Text.PlainText
                    font: Face.body
                    color: Theme.colors.inkFaint
                    wrapMode: Text.Wrap
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Theme.colors.divider
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: card.footerHeight
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            spacing: 14

            PaletteLink {
                objectName: "browseLink"
                title: "Browse all folders"
                symbol: "folder"
                onClicked: card.model.browseAll()
            }
            PaletteLink {
                objectName: "newFolderLink"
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
                color: Theme.colors.inkFaint
            }
        }
    }
}

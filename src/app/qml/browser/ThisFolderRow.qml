import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// The open folder's own row at the head of its list: file the document into this folder rather
// than into one inside it. Right-clicking offers the folder menu.
Rectangle {
    id: row

    property cloudPlace place
    property string path
    property string title

    signal fileHere()

    implicitHeight: 60
    radius: 16
    color: Theme.colors.accentSoft
    border.width: 1
    border.color: Theme.colors.accentSoftEdge

    RevealFolderMenu {
        id: menu
        objectName: "rowMenu"
        path: row.path
        label: "Look inside in Files"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        spacing: 14

        FolderGlyph {
            Layout.preferredWidth: 20
            place: row.place
            size: 18
            symbol: "folder.fill"
            tint: Theme.colors.accent
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 3

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                Text {
                    objectName: "thisFolderTitle"
                    Layout.fillWidth: true
                    // Whole pixels: a layout rounds a fractional width down and would cut it.
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    Layout.minimumWidth: 0
                    text: row.title
                    textFormat: Text.PlainText
                    font: Face.system(14, Font.DemiBold)
                    color: Theme.colors.ink
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                CapsLabel {
                    caption: "This folder"
                    font: Face.tracked(Face.caps, 1.3)
                    color: Theme.colors.accent
                }
            }
            Text {
                text: "Put it here, not in a folder inside"
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.inkDim
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        PillButton {
            objectName: "fileThisFolderButton"
            title: "File here"
            prominent: true
            onClicked: row.fileHere()
        }
    }

    // Over the buttons, so that a secondary click anywhere opens the menu and reaches no button.
    SecondaryClickArea {
        onClicked: menu.popup()
    }
}

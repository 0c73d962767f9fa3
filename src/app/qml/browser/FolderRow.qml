import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// One folder of the browser's list: its glyph, title and counts, a Files button while the pointer
// is over the row, "File here" and a chevron that opens the folder. A suggested row is tinted and
// stays so under the pointer; any other row brightens. Right-clicking offers the folder menu.
Rectangle {
    id: row

    required property string folderID
    required property string path
    required property string title
    required property string subtitle
    required property bool suggested
    required property bool hasChildren
    required property string openTip
    required property cloudPlace place

    signal openFolder()
    signal fileHere()

    readonly property bool hovering: hover.hovered

    implicitHeight: 52
    radius: 12
    color: row.suggested ? Theme.colors.accentSoft
         : row.hovering ? Looks.scaledOpacity(Theme.colors.glass, 1.5) : Theme.colors.glass
    border.width: 1
    border.color: row.suggested ? Theme.colors.accentSoftEdge : Theme.colors.glassEdge

    Behavior on color {
        ColorAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }

    HoverHandler { id: hover }
    RevealFolderMenu {
        id: menu
        objectName: "rowMenu"
        path: row.path
        label: "Look inside in Files"
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        spacing: 12

        FolderGlyph {
            Layout.preferredWidth: 19
            place: row.place
            size: 16
            symbol: "folder.fill"
            tint: row.suggested ? Theme.colors.accent : Theme.colors.inkFaint
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: 2

            Text {
                objectName: "rowTitle"
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: Face.row
                color: Theme.colors.ink
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Text {
                objectName: "rowSubtitle"
                Layout.fillWidth: true
                text: row.subtitle
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.inkFaint
                elide: Text.ElideLeft
                maximumLineCount: 1
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }
        ShowInFilesButton {
            objectName: "showInFilesButton"
            help: "Look inside in Files"
            shown: row.hovering
            size: 26
            onClicked: Reveal.folder(row.path)
        }
        PressableButton {
            id: fileButton
            objectName: "fileHereButton"
            focusRadius: height / 2
            implicitHeight: 28
            implicitWidth: fileTitle.implicitWidth + 26
            Accessible.name: fileTitle.text
            onClicked: row.fileHere()
            background: Rectangle {
                radius: height / 2
                color: row.suggested ? "#B9C7FF" : Theme.colors.glass
                border.width: row.suggested ? 0 : 1
                border.color: Theme.colors.glassEdge
            }
            contentItem: fileTitle
            Text {
                id: fileTitle
                text: "File here"
                textFormat: Text.PlainText
                font: Face.system(12, Font.DemiBold)
                color: row.suggested ? Palettes.onLift : Theme.colors.ink
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
        PressableButton {
            id: chevron
            objectName: "openButton"
            focusRadius: width / 2
            implicitWidth: 28
            implicitHeight: 28
            Accessible.name: row.openTip
            onClicked: row.openFolder()
            background: Rectangle {
                radius: width / 2
                color: Theme.colors.glass
            }
            contentItem: Item {
                Symbol {
                    anchors.centerIn: parent
                    name: "chevron.right"
                    size: 11
                    color: row.hasChildren ? Theme.colors.inkDim : Theme.colors.inkFaint
                }
            }
            DesignToolTip {
                text: row.openTip
                visible: chevron.hovered
            }
        }
    }

    // Over the buttons, so that a secondary click anywhere opens the menu and reaches no button.
    SecondaryClickArea {
        onClicked: menu.popup()
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// One row of the folder palette: the folder's icon, its name, where it lives (losing its start
// when space runs out) and, on the active row only, the Return key hint. The active row is tinted
// in the accent; a hovered row gets the glass fill. A secondary click asks for its menu, which
// shows the folder and, for a suggested folder, stops suggesting it (`neverSuggestTitle`, and
// `tooltip` for the pointer, are what the list's menu and tooltip show for it). The row's values
// come from the palette's rows; its height is the palette's.
PressableButton {
    id: row

    required property int index
    required property string path
    required property string name
    required property string location
    required property string tooltip
    required property string neverSuggestTitle
    required property cloudPlace place

    property bool highlighted: false

    signal neverSuggest()
    // A secondary click asks for the row's menu (the list holding the row shows it).
    signal menuAsked()

    pressScale: 0.995
    focusRadius: 9
    leftPadding: 10
    rightPadding: 10
    Accessible.name: name

    background: Rectangle {
        radius: 9
        color: row.highlighted ? Theme.colors.accentSoft
             : row.hovered ? Theme.colors.glass : "transparent"
        border.width: row.highlighted ? 1 : 0
        border.color: Theme.colors.accentSoftEdge
    }

    contentItem: RowLayout {
        spacing: 10

        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            FolderGlyph {
                anchors.centerIn: parent
                place: row.place
                size: 14
                symbol: row.highlighted ? "folder.fill" : "folder"
                tint: row.highlighted ? Theme.colors.accent : Theme.colors.inkDim
            }
        }
        // The name keeps its width (up to most of the row); the location takes what is left.
        // Whole pixels: a layout rounds a fractional width down and would cut the name.
        Text {
            objectName: "folderName"
            Layout.preferredWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: Math.min(Math.ceil(implicitWidth), row.width * 0.6)
            Layout.maximumWidth: Math.ceil(implicitWidth)
            text: row.name
            textFormat: Text.PlainText
            font: Face.system(13, Font.DemiBold)
            color: Theme.colors.ink
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.minimumWidth: 0
            text: row.location
            textFormat: Text.PlainText
            font: Face.system(12)
            color: Theme.colors.inkFaint
            elide: Text.ElideLeft
            maximumLineCount: 1
        }
        Rectangle {
            objectName: "returnHint"
            Layout.preferredWidth: 24
            Layout.preferredHeight: 20
            radius: 5
            color: Theme.colors.glass
            opacity: row.highlighted ? 1 : 0
            Symbol {
                anchors.centerIn: parent
                name: "return"
                size: 10
                color: Theme.colors.ink
            }
        }
    }

    // Over the row, it takes the secondary button for itself: the button under it would take a
    // secondary click as a click and file into the row.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        onClicked: row.menuAsked()
    }
}

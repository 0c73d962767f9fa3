import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// One folder the parent picker's search found, as a row of its matches: the folder's glyph and
// display path. A click asks, through `chosen`, for the folder to become the parent.
PressableButton {
    id: match

    required property string folderID
    required property string displayPath
    required property cloudPlace place

    signal chosen(string folderID)

    objectName: "parentMatch"
    implicitHeight: 28
    Accessible.name: match.displayPath
    onClicked: match.chosen(match.folderID)
    background: Item {}
    contentItem: Item {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 9

            FolderGlyph {
                place: match.place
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

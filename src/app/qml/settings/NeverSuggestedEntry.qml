import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// One folder Wendix never suggests, in the Folders card, from a row of the settings model's list
// of them (the roles `path`, `name` and `place`): a divider above, then the folder's glyph and
// name (its path as a tooltip) and "Suggest again", which asks through `suggestAgain`.
ColumnLayout {
    id: neverSuggested

    required property string path
    required property string name
    required property cloudPlace place

    signal suggestAgain(string path)

    Layout.fillWidth: true
    spacing: 0

    RowDivider {}
    Item {
        objectName: "neverSuggestFolder"
        Layout.fillWidth: true
        implicitHeight: 40

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 10

            Item {
                implicitWidth: 18
                implicitHeight: 14

                FolderGlyph {
                    anchors.centerIn: parent
                    place: neverSuggested.place
                    size: 14
                    symbol: "folder"
                }
            }
            Text {
                id: folderName
                Layout.fillWidth: true
                text: neverSuggested.name
                textFormat: Text.PlainText
                font: Face.body
                color: Theme.colors.inkDim
                elide: Text.ElideMiddle
                maximumLineCount: 1

                HoverHandler { id: nameHover }
                DesignToolTip {
                    text: neverSuggested.path
                    visible: nameHover.hovered
                }
            }
            LinkButton {
                Layout.leftMargin: 6
                small: true
                title: "Suggest again"
                onClicked: neverSuggested.suggestAgain(neverSuggested.path)
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// Folders: whether Wendix may read the user's files, the folders it never suggests, and the
// places it indexes or watches only in part.
SectionColumn {
    id: section

    required property FoldersSectionModel model

    heading: "Folders"

    GroupCard {
        SettingRow {
            objectName: "fullDiskAccessRow"
            title: "Reading your folders"
            detail: section.model.fullDiskAccessDetail

            Text {
                text: section.model.fullDiskAccess ? "Yes" : "No"
                textFormat: Text.PlainText
                font: Face.label
                color: section.model.fullDiskAccess ? Theme.colors.green : Theme.colors.amber
            }
            LinkButton {
                visible: !section.model.fullDiskAccess
                small: true
                title: "Open home folder"
                onClicked: section.model.turnOnDiskAccess()
            }
        }
        RowDivider {}
        SettingRow {
            objectName: "neverSuggestRow"
            title: "Folders it never suggests"
            detail: "Wendix finds every folder on your computer, clouds and drives by itself. Search still finds these."

            Text {
                visible: neverSuggestedRows.count === 0
                text: "None"
                textFormat: Text.PlainText
                font: Face.label
                color: Theme.colors.inkFaint
            }
            LinkButton {
                objectName: "chooseNeverSuggest"
                small: true
                title: "Choose…"
                onClicked: section.model.chooseNeverSuggest()
            }
        }
        Repeater {
            id: neverSuggestedRows
            model: section.model.neverSuggestFolders

            // A row's "Suggest again" is taken here, where the section's model is in scope.
            onItemAdded: (index, item) => (item as NeverSuggestedEntry).suggestAgain.connect(
                             path => section.model.suggestAgain(path))

            NeverSuggestedEntry {}
        }
        Repeater {
            model: section.model.placeWatchProblems

            ColumnLayout {
                id: placeProblem
                required property string path
                required property string problem

                Layout.fillWidth: true
                spacing: 0

                RowDivider {}
                RowLayout {
                    objectName: "placeWatchProblem"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 12
                    Layout.bottomMargin: 12
                    spacing: 10

                    Symbol {
                        name: "exclamationmark.circle.fill"
                        size: 12
                        color: Theme.colors.amber
                    }
                    Text {
                        Layout.fillWidth: true
                        text: placeProblem.problem
                        textFormat: Text.PlainText
                        font: Face.micro
                        color: Theme.colors.amber
                        wrapMode: Text.Wrap

                        HoverHandler { id: problemHover }
                        DesignToolTip {
                            text: placeProblem.path
                            visible: problemHover.hovered && placeProblem.path !== ""
                        }
                    }
                }
            }
        }
    }
}

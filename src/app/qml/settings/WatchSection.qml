import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// Where it watches: Downloads and the drop folder, the user's own watch folders, adding one, a
// warning when some folders could not be watched, and the status line with Pause or Resume.
SectionColumn {
    id: section

    required property WatchSectionModel model

    heading: "Where it watches"

    GroupCard {
        objectName: "watchCard"

        WatchFolderRow {
            objectName: "downloadsRow"
            title: "Downloads"
            path: section.model.downloadsPath
            problem: section.model.downloadsProblem
            fixed: true
        }
        RowDivider {}
        WatchFolderRow {
            objectName: "dropFolderRow"
            title: "Drop folder"
            path: section.model.dropFolderPath
            problem: section.model.dropFolderProblem
            fixed: true
        }
        Repeater {
            model: section.model.watchFolders

            // A folder's removal is taken here, where the section's model is in scope.
            onItemAdded: (index, item) => (item as WatchedFolderEntry).remove.connect(
                             path => section.model.removeWatchFolder(path))

            WatchedFolderEntry {}
        }
        RowDivider {}
        ActionRow {
            objectName: "addWatchFolder"
            symbol: "plus"
            title: "Add a folder to watch…"
            onClicked: section.model.addWatchFolder()
        }
        RowDivider {
            visible: section.model.watchWarning !== ""
        }
        RowLayout {
            objectName: "watchWarning"
            visible: section.model.watchWarning !== ""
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
                text: section.model.watchWarning
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.amber
                wrapMode: Text.Wrap
            }
        }
    }

    RowLayout {
        Layout.leftMargin: 2
        spacing: 9

        Text {
            objectName: "watchStatus"
            text: section.model.watchStatus
            textFormat: Text.PlainText
            font: Face.micro
            color: Theme.colors.inkFaint
        }
        LinkButton {
            objectName: "watchToggle"
            small: true
            title: section.model.watchToggleTitle
            onClicked: section.model.toggleWatching()
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// Folders: whether Wendix may read the user's files, the folders it never suggests, and the
// places it indexes or watches only in part.
SectionColumn {
    id: section

    heading: "Folders"

    GroupCard {
        colors: section.colors

        DetailRow {
            objectName: "fullDiskAccessRow"
            colors: section.colors
            title: "Reading your folders"
            detail: section.model.fullDiskAccessDetail

            Text {
                text: section.model.fullDiskAccess ? "Yes" : "No"
                textFormat: Text.PlainText
                font: Face.label
                color: section.model.fullDiskAccess ? section.colors.green : section.colors.amber
            }
            LinkButton {
                visible: !section.model.fullDiskAccess
                colors: section.colors
                small: true
                title: "Open home folder"
                onClicked: section.model.turnOnDiskAccess()
            }
        }
        RowDivider { colors: section.colors }
        DetailRow {
            objectName: "neverSuggestRow"
            colors: section.colors
            title: "Folders it never suggests"
            detail: "Wendix finds every folder on your computer, clouds and drives by itself. Search still finds these."

            Text {
                visible: section.model.neverSuggestFolders.length === 0
                text: "None"
                textFormat: Text.PlainText
                font: Face.label
                color: section.colors.inkFaint
            }
            LinkButton {
                objectName: "chooseNeverSuggest"
                colors: section.colors
                small: true
                title: "Choose…"
                onClicked: section.model.chooseNeverSuggest()
            }
        }
        Repeater {
            model: section.model.neverSuggestFolders

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                RowDivider { colors: section.colors }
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
                                colors: section.colors
                                path: modelData.path
                                roots: section.model.places
                                size: 14
                                symbol: "folder"
                            }
                        }
                        Text {
                            id: name
                            Layout.fillWidth: true
                            text: modelData.name
                            textFormat: Text.PlainText
                            font: Face.body
                            color: section.colors.inkDim
                            elide: Text.ElideMiddle
                            maximumLineCount: 1

                            HoverHandler { id: nameHover }
                            DesignToolTip {
                                colors: section.colors
                                text: modelData.path
                                visible: nameHover.hovered
                            }
                        }
                        LinkButton {
                            Layout.leftMargin: 6
                            colors: section.colors
                            small: true
                            title: "Suggest again"
                            onClicked: section.model.suggestAgain(modelData.path)
                        }
                    }
                }
            }
        }
        Repeater {
            model: section.model.placeWatchProblems

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                RowDivider { colors: section.colors }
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
                        color: section.colors.amber
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.problem
                        textFormat: Text.PlainText
                        font: Face.micro
                        color: section.colors.amber
                        wrapMode: Text.Wrap

                        HoverHandler { id: problemHover }
                        DesignToolTip {
                            colors: section.colors
                            text: modelData.path
                            visible: problemHover.hovered
                        }
                    }
                }
            }
        }
    }
}

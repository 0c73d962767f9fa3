import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The browse mode of the Inbox: walk the indexed folders from the places' highest folders down,
// or type part of any folder's name, and file the document with a folder's "File here"; the
// footer asks the host for a new folder inside the open one. Everything it shows and does is the
// browser model's; it handles no keys and leaves the focus where it is.
Item {
    id: pane

    required property AppController controller
    property var colors: Palettes.dusk
    // The folder to open first (an indexed folder's id); "" for none.
    property string startIn
    // When `startIn` opens nothing: open the folder holding the top suggestion.
    property bool nearGuess: false

    // The user asked for a new folder inside `parentID` ("" at the top level).
    signal newFolder(string parentID)

    FolderBrowserModel {
        id: browser
        objectName: "folderBrowserModel"
        controller: pane.controller
    }
    Component.onCompleted: browser.start(pane.startIn, pane.nearGuess)

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        WellField {
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            radius: 9
            colors: pane.colors

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 9

                Symbol {
                    name: "magnifyingglass"
                    size: 12
                    color: pane.colors.inkFaint
                }
                HintedInput {
                    id: field
                    objectName: "browserSearchField"
                    Layout.fillWidth: true
                    font: Face.body
                    colors: pane.colors
                    hint: browser.searchPrompt
                    text: browser.query
                    onTextEdited: browser.query = text
                }
                PressableButton {
                    objectName: "clearButton"
                    colors: pane.colors
                    focusRadius: width / 2
                    visible: browser.query !== ""
                    implicitWidth: 14
                    implicitHeight: 14
                    Accessible.name: "Clear"
                    onClicked: browser.query = ""
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "xmark.circle.fill"
                            size: 12
                            color: pane.colors.inkFaint
                        }
                    }
                }
            }
        }

        Text {
            objectName: "countLine"
            Layout.fillWidth: true
            visible: browser.searching
            text: browser.countLine
            textFormat: Text.PlainText
            font: Face.label
            color: pane.colors.inkFaint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            objectName: "breadcrumb"
            Layout.fillWidth: true
            implicitHeight: crumbRow.implicitHeight
            visible: !browser.searching
            clip: true

            Row {
                id: crumbRow
                spacing: 7

                CrumbButton {
                    objectName: "allFoldersCrumb"
                    colors: pane.colors
                    title: "All folders"
                    textColor: browser.hasOpenFolder ? pane.colors.inkDim : pane.colors.ink
                    onClicked: browser.goToTop()
                }
                Repeater {
                    model: browser.crumbs

                    delegate: Row {
                        required property var modelData
                        required property int index
                        spacing: 7

                        Text {
                            text: "\u203A"
                            textFormat: Text.PlainText
                            font: Face.label
                            color: pane.colors.inkFaint
                        }
                        CrumbButton {
                            objectName: "crumb"
                            colors: pane.colors
                            title: modelData.name
                            current: modelData.isOpen
                            textColor: modelData.isOpen ? pane.colors.ink : pane.colors.inkDim
                            onClicked: browser.openCrumb(index)
                        }
                    }
                }
            }
        }

        ListView {
            id: list
            objectName: "browserList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 5
            boundsBehavior: Flickable.StopAtBounds
            model: browser.rows
            T.ScrollBar.vertical: ListScrollBar { colors: pane.colors }

            // A folder opened, or a new search, shows from its top: the list keeps its place by
            // its first row, which would leave the "This folder" row and the caption above the
            // view once they appear. On the next turn, when the header has its new height.
            Connections {
                target: browser
                function onOpenFolderChanged() { toTop.restart() }
                function onQueryChanged() { toTop.restart() }
            }
            Timer {
                id: toTop
                interval: 0
                onTriggered: list.positionViewAtBeginning()
            }

            header: Column {
                width: ListView.view.width
                bottomPadding: list.count > 0 ? 5 : 0

                ThisFolderRow {
                    objectName: "thisFolderRow"
                    width: parent.width
                    visible: browser.showsThisFolder
                    colors: pane.colors
                    places: browser.places
                    path: browser.openFolderPath
                    title: browser.openFolderTitle
                    onFileHere: browser.fileIntoOpenFolder()
                }
                CapsLabel {
                    objectName: "insideCaption"
                    visible: browser.insideCaption !== ""
                    topPadding: 10
                    bottomPadding: 2
                    leftPadding: 4
                    rightPadding: 4
                    colors: pane.colors
                    caption: browser.insideCaption
                }
                Text {
                    objectName: "emptyRow"
                    width: parent.width
                    visible: browser.emptyText !== ""
                    topPadding: 16
                    bottomPadding: 16
                    text: browser.emptyText
                    textFormat: Text.PlainText
                    font: Face.body
                    color: pane.colors.inkFaint
                }
            }
            footer: Item {
                width: 1
                height: 4
            }
            delegate: FolderRow {
                width: ListView.view.width
                colors: pane.colors
                places: browser.places
                onOpenFolder: browser.openRow(folderID)
                onFileHere: browser.fileIntoRow(folderID)
            }
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 14

            Rectangle {
                width: parent.width
                height: 1
                color: pane.colors.divider
            }
            RowLayout {
                id: footer
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 10

                PillButton {
                    objectName: "newFolderButton"
                    colors: pane.colors
                    title: browser.newFolderTitle
                    symbol: "folder.badge.plus"
                    onClicked: pane.newFolder(browser.openFolderID)
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }
                Text {
                    Layout.maximumWidth: 200
                    text: browser.hint
                    textFormat: Text.PlainText
                    font: Face.micro
                    color: pane.colors.inkFaint
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
            }
        }
    }
}

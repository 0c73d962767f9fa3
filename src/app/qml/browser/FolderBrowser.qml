import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The browse mode of the Inbox: walk the indexed folders from the places' highest folders down,
// or type part of any folder's name, and file the document with a folder's "File here"; the
// footer asks the host for a new folder inside the open one. Everything it shows and does is the
// browser model's; it handles no keys and leaves the focus where it is.
Item {
    id: pane

    required property AppServices services
    // The folder to open first (an indexed folder's id); "" for none.
    property string startIn
    // When `startIn` opens nothing: open the folder holding the top suggestion.
    property bool nearGuess: false

    // The user asked for a new folder inside `parentID` ("" at the top level).
    signal newFolder(string parentID)

    FolderBrowserModel {
        id: browserModel
        objectName: "folderBrowserModel"
        filing: pane.services.filing
        folderIndex: pane.services.folderIndex
        suggestions: pane.services.suggestions
    }
    Component.onCompleted: browserModel.start(pane.startIn, pane.nearGuess)

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        WellField {
            Layout.fillWidth: true
            Layout.preferredHeight: 34
            radius: 9

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 9

                Symbol {
                    name: "magnifyingglass"
                    size: 12
                    color: Theme.colors.inkFaint
                }
                HintedInput {
                    id: field
                    objectName: "browserSearchField"
                    Layout.fillWidth: true
                    font: Face.body
                    hint: browserModel.searchPrompt
                    text: browserModel.query
                    onTextEdited: browserModel.query = text
                }
                PressableButton {
                    objectName: "clearButton"
                    focusRadius: width / 2
                    visible: browserModel.query !== ""
                    implicitWidth: 14
                    implicitHeight: 14
                    Accessible.name: "Clear"
                    onClicked: browserModel.query = ""
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "xmark.circle.fill"
                            size: 12
                            color: Theme.colors.inkFaint
                        }
                    }
                }
            }
        }

        Text {
            objectName: "countLine"
            Layout.fillWidth: true
            visible: browserModel.searching
            text: browserModel.countLine
            textFormat: Text.PlainText
            font: Face.label
            color: Theme.colors.inkFaint
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Item {
            objectName: "breadcrumb"
            Layout.fillWidth: true
            implicitHeight: crumbRow.implicitHeight
            visible: !browserModel.searching
            clip: true

            Row {
                id: crumbRow
                spacing: 7

                CrumbButton {
                    objectName: "allFoldersCrumb"
                    title: "All folders"
                    textColor: browserModel.hasOpenFolder ? Theme.colors.inkDim : Theme.colors.ink
                    onClicked: browserModel.goToTop()
                }
                Repeater {
                    model: browserModel.crumbs
                    // The crumbs' clicks are taken here, where the browser model is in scope.
                    onItemAdded: (index, item) => (item as CrumbStep).picked.connect(at => browserModel.openCrumb(at))

                    delegate: CrumbStep {}
                }
            }
        }

        BrowserList {
            objectName: "browserList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            browser: browserModel
        }

        Item {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 14

            Rectangle {
                width: parent.width
                height: 1
                color: Theme.colors.divider
            }
            RowLayout {
                id: footer
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 10

                PillButton {
                    objectName: "newFolderButton"
                    title: browserModel.newFolderTitle
                    symbol: "folder.badge.plus"
                    onClicked: pane.newFolder(browserModel.openFolderID)
                }
                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 8
                }
                Text {
                    Layout.maximumWidth: 200
                    text: browserModel.hint
                    textFormat: Text.PlainText
                    font: Face.micro
                    color: Theme.colors.inkFaint
                    horizontalAlignment: Text.AlignRight
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                }
            }
        }
    }
}

import QtQuick
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The folder browser's list: the open folder's own row, the "Inside …" caption or the empty text
// at its head, then a row per folder, all as the browser model has them. The head and the rows
// reach the model through the list they are in (ListView.view), the one place that knows it.
ListView {
    id: list

    required property FolderBrowserModel browser

    clip: true
    spacing: 5
    boundsBehavior: Flickable.StopAtBounds
    model: list.browser.rows
    T.ScrollBar.vertical: ThinScrollBar {}
    FocusFollower { view: list }

    // A folder opened, or a new search, shows from its top: the list keeps its place by its first
    // row, which would leave the "This folder" row and the caption above the view once they
    // appear. The head and the rows settle over the next turns, so the list keeps to its top as
    // they change, until the user moves it.
    property bool keepsToTop: false

    function toTop() {
        list.keepsToTop = true
        list.positionViewAtBeginning()
    }

    Connections {
        target: list.browser
        function onOpenFolderChanged() { list.toTop() }
        function onQueryChanged() { list.toTop() }
    }
    Connections {
        target: list.headerItem
        function onHeightChanged() { if (list.keepsToTop) list.positionViewAtBeginning() }
    }
    onCountChanged: if (list.keepsToTop) list.positionViewAtBeginning()
    onMovementStarted: list.keepsToTop = false

    header: Column {
        id: head

        readonly property FolderBrowserModel browser: (head.ListView.view as BrowserList).browser

        width: head.ListView.view.width
        bottomPadding: head.ListView.view.count > 0 ? 5 : 0

        ThisFolderRow {
            objectName: "thisFolderRow"
            width: parent.width
            visible: head.browser.showsThisFolder
            place: head.browser.openFolderPlace
            path: head.browser.openFolderPath
            title: head.browser.openFolderTitle
            onFileHere: head.browser.fileIntoOpenFolder()
        }
        CapsLabel {
            objectName: "insideCaption"
            visible: head.browser.insideCaption !== ""
            topPadding: 10
            bottomPadding: 2
            leftPadding: 4
            rightPadding: 4
            caption: head.browser.insideCaption
        }
        Text {
            objectName: "emptyRow"
            width: parent.width
            visible: head.browser.emptyText !== ""
            topPadding: 16
            bottomPadding: 16
            text: head.browser.emptyText
            textFormat: Text.PlainText
            font: Face.body
            color: Theme.colors.inkFaint
        }
    }
    footer: Item {
        width: 1
        height: 4
    }
    delegate: FolderRow {
        id: row

        readonly property FolderBrowserModel browser: (row.ListView.view as BrowserList).browser

        width: row.ListView.view.width
        onOpenFolder: row.browser.openRow(row.folderID)
        onFileHere: row.browser.fileIntoRow(row.folderID)
    }
}

import QtQuick
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The folder palette's rows, as its model has them, each `rowHeight` high. The active row is
// highlighted and stays in view as the arrow keys move it; clicking a row files into it, its menu
// stops suggesting it, and no row changes under a pointer that is pressing one. The rows reach the
// palette through the list they are in (ListView.view), the one place that knows it.
ListView {
    id: list

    required property FolderPaletteModel folders
    property int rowHeight: 38

    clip: true
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    model: list.folders.rows
    T.ScrollBar.vertical: ThinScrollBar {}

    Connections {
        target: list.folders
        function onActiveChanged() {
            if (list.folders.targetIndex >= 0)
                list.positionViewAtIndex(list.folders.targetIndex, ListView.Contain)
        }
    }

    delegate: PaletteRow {
        id: row

        readonly property FolderPaletteModel folders: (row.ListView.view as PaletteList).folders

        objectName: "paletteRow-" + row.index
        width: row.ListView.view.width
        implicitHeight: (row.ListView.view as PaletteList).rowHeight
        highlighted: row.index === row.folders.targetIndex
        onClicked: row.folders.fileRow(row.index)
        onNeverSuggest: row.folders.neverSuggestRow(row.index)
        onPressedChanged: row.folders.rowsHeld = row.pressed
    }
}

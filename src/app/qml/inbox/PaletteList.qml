import QtQuick
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The folder palette's rows, as its model has them, each `rowHeight` high. The active row is
// highlighted and stays in view as the arrow keys move it; clicking a row files into it, its menu
// stops suggesting it, and no row changes under a pointer that is pressing one. The rows reach the
// palette through the list they are in (ListView.view), the one place that knows it.
//
// The rows' menu and tooltip are the list's, one of each shown for the row that asked for the
// menu or is under the pointer: the palette makes its rows afresh whenever its folders change, and
// a menu and a tooltip made with every row were much of what making a row cost.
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

    // The row whose menu shows, and the row under the pointer; null once it is gone.
    property PaletteRow menuRow: null
    property PaletteRow hoveredRow: null

    function showMenu(row: PaletteRow) {
        list.menuRow = row;
        rowMenu.popup();
    }
    function rowHovered(row: PaletteRow, hovered: bool) {
        if (hovered) list.hoveredRow = row;
        else if (list.hoveredRow === row) list.hoveredRow = null;
    }

    // A menu whose row went with the rows it was among closes with it.
    onMenuRowChanged: if (!list.menuRow) rowMenu.close()
    RevealMenu {
        id: rowMenu
        objectName: "paletteRowMenu"
        parent: list.menuRow
        RevealMenuItem {
            title: "Show in Files"
            onTriggered: Reveal.folder(list.menuRow.path)
        }
        // Only suggestions can be stopped: search hits have no title for it.
        RevealMenuItem {
            visible: list.menuRow !== null && list.menuRow.neverSuggestTitle !== ""
            height: visible ? implicitHeight : 0
            title: list.menuRow ? list.menuRow.neverSuggestTitle : ""
            onTriggered: list.menuRow.neverSuggest()
        }
    }
    DesignToolTip {
        parent: list.hoveredRow
        text: list.hoveredRow ? list.hoveredRow.tooltip : ""
        visible: list.hoveredRow !== null && text !== ""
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
        onMenuAsked: (row.ListView.view as PaletteList).showMenu(row)
        onHoveredChanged: (row.ListView.view as PaletteList).rowHovered(row, row.hovered)
    }
}

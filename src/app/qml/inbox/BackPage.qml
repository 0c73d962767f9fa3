import QtQuick
import Quorvantel
import Quorvantel.Design

// One blank page fanned out behind the document, `depth` pages back (1 the nearer, 2 the farther),
// 13 pixels further right and down for each; it shows while enough files wait (`queueDepth`).
Rectangle {
    id: sheet

    property int depth: 1
    property int queueDepth: 1

    objectName: "backPage-" + sheet.depth
    visible: Looks.showsBackPage(sheet.depth, sheet.queueDepth)
    x: 13 * sheet.depth
    y: 13 * sheet.depth
    radius: 9
    color: Qt.rgba(1, 1, 1, Looks.backPageOpacity(Theme.colors, sheet.depth))
    border.width: 1
    border.color: Theme.colors.glassEdge
}

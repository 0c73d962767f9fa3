import QtQuick
import Quorvantel.Design

// One step of the breadcrumb after "All folders", as a row of the browser's crumbs: a separator
// and the folder's name, in full ink when it is the open folder. A click asks, through `picked`,
// for the folder of the crumb at `index`.
Row {
    id: step

    required property int index
    required property string name
    required property bool isOpen

    signal picked(int index)

    spacing: 7

    Text {
        text: "\u203A"
        textFormat: Text.PlainText
        font: Face.label
        color: Theme.colors.inkFaint
    }
    CrumbButton {
        objectName: "crumb"
        title: step.name
        current: step.isOpen
        textColor: step.isOpen ? Theme.colors.ink : Theme.colors.inkDim
        onClicked: step.picked(step.index)
    }
}

import QtQuick
import Quorvantel.Design

// One step of the browser's breadcrumb: a folder's name (or "All folders") that opens it.
PressableButton {
    id: crumb

    property string title
    property color textColor
    property bool current: false

    focusRadius: 3
    Accessible.name: title
    background: null
    contentItem: Text {
        text: crumb.title
        textFormat: Text.PlainText
        font: crumb.current ? Face.system(12, Font.DemiBold) : Face.label
        color: crumb.textColor
        maximumLineCount: 1
    }
}

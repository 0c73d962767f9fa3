import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// A tooltip whose text is always shown as plain text (it may name files and folders).
T.ToolTip {
    id: tip

    delay: 600
    padding: 6
    leftPadding: 9
    rightPadding: 9
    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: parent ? parent.height + 4 : 0
    implicitWidth: contentItem.implicitWidth + leftPadding + rightPadding
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    contentItem: Text {
        text: tip.text
        textFormat: Text.PlainText
        font: Face.micro
        color: Theme.colors.ink
    }
    background: Rectangle {
        radius: 6
        color: Looks.popupFill(Theme.colors)
        border.width: 1
        border.color: Theme.colors.glassEdge
    }
}

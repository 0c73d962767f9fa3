import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// A 1-pixel hairline between the rows of a card, indented 16 pixels from the leading edge.
Item {
    implicitHeight: 1
    Layout.fillWidth: true

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 16
        color: Theme.colors.divider
    }
}

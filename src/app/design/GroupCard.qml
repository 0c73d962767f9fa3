import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// A glass card of stacked rows (setting rows and dividers), as wide as it is given.
GlassCard {
    id: card

    default property alias rows: column.data

    radius: 16
    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight
    Layout.fillWidth: true

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0
    }
}

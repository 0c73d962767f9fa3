import QtQuick
import Quorvantel.Design

// The mark beside the product name, both in the palette's ink.
Row {
    spacing: 8

    BrandMark {
        anchors.verticalCenter: parent.verticalCenter
        height: 19
        color: Theme.colors.ink
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: "Wendix"
        textFormat: Text.PlainText
        font: Face.heading
        color: Theme.colors.ink
    }
}

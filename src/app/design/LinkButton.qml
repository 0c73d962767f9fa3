import QtQuick
import Quorvantel.Design

// A text-only button in the accent colour: the small face when `small`, else the body face.
PressableButton {
    id: control

    property bool small: false
    property string title

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight
    focusRadius: 3
    Accessible.name: title

    contentItem: label
    Text {
        id: label
        text: control.title
        textFormat: Text.PlainText
        font: control.small ? Face.micro : Face.body
        color: Theme.colors.accent
    }
}

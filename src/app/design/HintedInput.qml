import QtQuick
import Quorvantel.Design

// A one-line text input in the palette's colours, with `hint` in faint ink over it while it is
// empty.
TextInput {
    id: input

    property string hint

    color: Theme.colors.ink
    selectionColor: Theme.colors.accentSoft
    selectedTextColor: Theme.colors.ink
    clip: true

    Text {
        anchors.fill: parent
        visible: input.text === ""
        text: input.hint
        textFormat: Text.PlainText
        font: input.font
        color: Theme.colors.inkFaint
        verticalAlignment: Text.AlignVCenter
    }
}

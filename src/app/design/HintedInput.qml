import QtQuick
import Quorvantel.Design

// A one-line text input in the palette's colours, with `hint` in faint ink over it while it is
// empty.
TextInput {
    id: input

    property var colors: Palettes.dusk
    property string hint

    color: colors.ink
    selectionColor: colors.accentSoft
    selectedTextColor: colors.ink
    clip: true

    Text {
        anchors.fill: parent
        visible: input.text === ""
        text: input.hint
        textFormat: Text.PlainText
        font: input.font
        color: input.colors.inkFaint
        verticalAlignment: Text.AlignVCenter
    }
}

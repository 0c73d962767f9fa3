import QtQuick
import Quorvantel.Design

// A section caption: the text in capitals, in the caps face with wide letter spacing, in
// `color` or, by default, the palette's faint ink.
Text {
    property string caption

    text: Looks.caps(caption)
    textFormat: Text.PlainText
    font: Face.tracked(Face.caps, 1.35)
    color: Theme.colors.inkFaint
}

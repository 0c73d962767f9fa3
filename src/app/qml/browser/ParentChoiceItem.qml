import QtQuick
import Quorvantel.Design

// One item of the parent picker's menu, as a row of the picker's places or folders: its title,
// and `chosen` with what it makes the parent when triggered.
RevealMenuItem {
    id: choice

    required property string choiceID
    required title

    signal chosen(string choiceID)

    onTriggered: choice.chosen(choice.choiceID)
}

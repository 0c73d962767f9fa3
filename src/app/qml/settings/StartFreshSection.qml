import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// Start fresh: forgetting what was learned, and starting over completely, each asked first.
SectionColumn {
    id: section

    required property StartFreshModel model

    heading: "Start fresh"

    Text {
        Layout.fillWidth: true
        text: "Neither of these moves or deletes a single file. They only change what Wendix remembers."
        textFormat: Text.PlainText
        font: Face.micro
        color: Theme.colors.inkFaint
        wrapMode: Text.Wrap
    }
    GroupCard {
        FreshRow {
            objectName: "forgetRow"
            title: "Forget what it learned"
            detail: "Its guesses about where your files go, and the folders you hid. Activity stays, so undo still works."
            button: "Forget…"
            onClicked: section.model.askForget()
        }
        RowDivider {}
        FreshRow {
            objectName: "startOverRow"
            title: "Start over completely"
            detail: section.model.startOverDetail
            button: "Start over…"
            destructive: true
            onClicked: section.model.askStartOver()
        }
    }
}

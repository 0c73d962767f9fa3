import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The decision panel: a "Not filed" notice while the controller reports a problem, the
// question, the folder palette, the action circles and, while several files wait, the link that
// moves them all to the Trash. Each time it shows, the palette's search field takes the focus.
Item {
    id: panel

    required property InboxScreenModel model

    implicitHeight: column.implicitHeight
    // The room the row of action circles needs with every circle shown, its insets included.
    readonly property real actionsWidth: actions.widestWidth + actions.Layout.leftMargin
                                         + actions.Layout.rightMargin

    // The palette's rows that fit in the panel's height beside everything else it shows (the
    // notice, the question, the card's search row and footer, the action circles, the link),
    // read from the parts' own heights so that it does not depend on the rows.
    readonly property int rowsThatFit: {
        const others = (problem.visible ? problem.implicitHeight + 16 : 0)
                     + question.implicitHeight + 16
                     + card.chromeHeight
                     + 26 + actions.implicitHeight
                     + (deleteAll.visible ? 22 + deleteAll.implicitHeight : 0)
        return Math.floor((height - others) / card.rowHeight)
    }

    Component.onCompleted: panel.model.requestSearchFocus()

    // Shown again in a view kept meanwhile: as when it was made, the palette from its first row
    // and the focus asked for.
    function arrive() {
        card.showFromTop();
        panel.model.requestSearchFocus();
    }

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 0

        Banner {
            id: problem
            objectName: "problemBanner"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            visible: panel.model.problem !== ""
            tone: "amber"
            title: "Not filed"
            detail: panel.model.problem
        }
        Text {
            id: question
            objectName: "question"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            text: panel.model.question
            textFormat: Text.PlainText
            font: Face.tracked(Face.system(24, Font.DemiBold), -0.4)
            color: Theme.colors.ink
            wrapMode: Text.Wrap
        }
        FolderPalette {
            id: card
            objectName: "folderPalette"
            Layout.fillWidth: true
            model: panel.model
            // As many rows as the palette shows, or as fit when the window is short.
            rowsShown: Math.max(1, Math.min(card.palette.roomForRows, panel.rowsThatFit))
        }
        InboxActions {
            id: actions
            objectName: "actions"
            Layout.topMargin: 26
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            model: panel.model
        }
        LinkButton {
            id: deleteAll
            objectName: "deleteAllLink"
            Layout.topMargin: 22
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            visible: panel.model.deleteAllTitle !== ""
            small: true
            title: panel.model.deleteAllTitle
            onClicked: panel.model.askDeleteAll()
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// The decision panel: a "Not filed" notice while the controller reports a problem, the
// question, the folder palette, the action circles and, while several files wait, the link that
// moves them all to the Trash. Each time it shows, the palette's search field takes the focus.
Item {
    id: panel

    required property var model
    property var colors: Palettes.dusk

    implicitHeight: column.implicitHeight

    Component.onCompleted: panel.model.requestSearchFocus()

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        spacing: 0

        Banner {
            objectName: "problemBanner"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            visible: panel.model.problem !== ""
            colors: panel.colors
            tone: "amber"
            title: "Not filed"
            detail: panel.model.problem
        }
        Text {
            objectName: "question"
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            text: panel.model.question
            textFormat: Text.PlainText
            font: Face.tracked(Face.system(24, Font.DemiBold), -0.4)
            color: panel.colors.ink
            wrapMode: Text.Wrap
        }
        FolderPalette {
            objectName: "folderPalette"
            Layout.fillWidth: true
            model: panel.model
            colors: panel.colors
        }
        InboxActions {
            objectName: "actions"
            Layout.topMargin: 26
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            model: panel.model
            colors: panel.colors
        }
        LinkButton {
            objectName: "deleteAllLink"
            Layout.topMargin: 22
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            visible: panel.model.deleteAllTitle !== ""
            colors: panel.colors
            small: true
            title: panel.model.deleteAllTitle
            onClicked: panel.model.askDeleteAll()
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// One watched folder: a dot (green, amber when it cannot be watched), its name, "always" for the
// folders that are always watched or "Remove" for the user's own, and a button that opens it in
// Files. A folder that cannot be watched says why under its name. Right-click offers the
// folder menu.
Item {
    id: row

    property string title
    property string path
    property string problem
    // Downloads and the drop folder: always watched, never removed.
    property bool fixed: false

    signal remove()

    Layout.fillWidth: true
    implicitHeight: Math.max(44, layout.implicitHeight + 16)

    RowLayout {
        id: layout
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 11

        Rectangle {
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: row.problem === "" ? Theme.colors.green : Theme.colors.amber
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: row.title
                textFormat: Text.PlainText
                font: Face.body
                color: Theme.colors.ink
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            Text {
                objectName: "problem"
                Layout.fillWidth: true
                visible: row.problem !== ""
                text: row.problem
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.amber
                wrapMode: Text.Wrap
            }
        }
        Text {
            Layout.leftMargin: 6
            visible: row.fixed
            text: "always"
            textFormat: Text.PlainText
            font: Face.micro
            color: Theme.colors.inkFaint
        }
        ShowInFilesButton {
            Layout.leftMargin: row.fixed ? 0 : 6
            help: "Open " + row.title + " in Files"
            size: 24
            onClicked: Reveal.folder(row.path)
        }
        LinkButton {
            objectName: "remove"
            visible: !row.fixed
            small: true
            title: "Remove"
            onClicked: row.remove()
        }
    }

    RevealFolderMenu {
        id: menu
        objectName: "rowMenu"
        path: row.path
        label: "Open in Files"
    }

    // Over the buttons, so that a secondary click anywhere opens the menu and reaches no button.
    SecondaryClickArea {
        onClicked: menu.popup()
    }
}

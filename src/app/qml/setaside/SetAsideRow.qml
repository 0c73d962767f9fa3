import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// One set-aside file on an amber card: its icon, its name (opens it; a program or script is
// shown instead) over the reason it is here, a button that shows it in the file manager, "File it
// anyway" and "Forget it". Right-clicking offers the file menu. Nothing here moves the file.
Rectangle {
    id: row

    property SetAsideModel setAside
    required property string skippedID
    required property string path
    required property string name
    required property string reason

    implicitHeight: content.implicitHeight + 32
    radius: 16
    color: Looks.scaledOpacity(Theme.colors.amber, 0.07)
    border.width: 1
    border.color: Looks.scaledOpacity(Theme.colors.amber, 0.24)

    RevealFileMenu {
        id: menu
        objectName: "rowMenu"
        path: row.path
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 16
        anchors.bottomMargin: 16
        spacing: 16

        FileTypeIcon {
            path: row.path
            size: 32
            fallbackColor: Theme.colors.inkFaint
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: 0
            spacing: 3

            PressableButton {
                id: nameButton
                objectName: "nameButton"
                focusRadius: 3
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
                Accessible.name: row.setAside.openTip(row.name)
                contentItem: Text {
                    text: row.setAside.shownName(row.name)
                    textFormat: Text.PlainText
                    font: Face.row
                    color: Theme.colors.ink
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                background: null
                onClicked: row.setAside.openFile(row.skippedID)

                DesignToolTip {
                    text: row.setAside.openTip(row.name)
                    visible: nameButton.hovered
                }
            }
            Text {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: row.reason
                textFormat: Text.PlainText
                font: Face.label
                color: Theme.colors.amber
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        ShowInFilesButton {
            objectName: "showInFilesButton"
            help: row.setAside.showFileTip
            size: 28
            onClicked: row.setAside.showFile(row.skippedID)
        }
        PillButton {
            objectName: "fileAnywayButton"
            title: row.setAside.fileAnywayTitle
            onClicked: row.setAside.fileAnyway(row.skippedID)
        }
        PillButton {
            objectName: "forgetButton"
            title: row.setAside.forgetTitle
            onClicked: row.setAside.forget(row.skippedID)
        }
    }

    // Over the buttons, so that a secondary click anywhere opens the menu and reaches no button.
    SecondaryClickArea {
        onClicked: menu.popupIfAny()
    }
}

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel.Design

// The question before every waiting file goes to the Trash. It counts the files waiting when it
// was asked, and only those go. Escape and Cancel close it without a change.
T.Popup {
    id: alert

    required property var model
    property var colors: Palettes.dusk

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 380
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 22
    onOpened: cancel.forceActiveFocus()
    onClosed: if (alert.model.confirmingDeleteAll) alert.model.cancelDeleteAll()

    Connections {
        target: alert.model
        function onConfirmingChanged() {
            if (alert.model.confirmingDeleteAll) alert.open();
            else alert.close();
        }
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }

    background: Rectangle {
        radius: 14
        color: alert.colors.groundMid
        border.width: 1
        border.color: alert.colors.glassEdge
    }

    contentItem: ColumnLayout {
        spacing: 8
        Keys.onReturnPressed: event => event.accepted = true
        Keys.onEnterPressed: event => event.accepted = true

        Text {
            objectName: "deleteAllQuestion"
            Layout.fillWidth: true
            text: alert.model.deleteAllQuestion
            textFormat: Text.PlainText
            font: Face.row
            color: alert.colors.ink
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: alert.model.deleteAllMessage
            textFormat: Text.PlainText
            font: Face.label
            color: alert.colors.inkDim
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.topMargin: 14
            spacing: 10

            Item { Layout.fillWidth: true }
            PillButton {
                id: cancel
                objectName: "deleteAllCancel"
                colors: alert.colors
                title: "Cancel"
                onClicked: alert.model.cancelDeleteAll()
            }
            PressableButton {
                objectName: "deleteAllConfirm"
                implicitHeight: 36
                implicitWidth: confirmLabel.implicitWidth + 36
                Accessible.name: confirmLabel.text
                onClicked: alert.model.confirmDeleteAll()

                background: Rectangle {
                    radius: height / 2
                    color: Looks.scaledOpacity(alert.colors.red, 0.12)
                    border.width: 1
                    border.color: Looks.scaledOpacity(alert.colors.red, 0.35)
                }
                contentItem: Item {
                    Text {
                        id: confirmLabel
                        anchors.centerIn: parent
                        text: "Move to Trash"
                        textFormat: Text.PlainText
                        font: Face.system(13.5, Font.DemiBold)
                        color: alert.colors.red
                    }
                }
            }
        }
    }
}

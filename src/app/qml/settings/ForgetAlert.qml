import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel.Design

// The question before forgetting what was learned. Escape and Cancel close it without a change;
// Return confirms nothing.
T.Popup {
    id: alert

    property var colors: Palettes.dusk
    property var model

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 380
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 22
    onOpened: cancel.forceActiveFocus()
    onClosed: if (alert.model.confirmingForget) alert.model.cancelForget()

    Connections {
        target: alert.model
        function onConfirmingChanged() {
            if (alert.model.confirmingForget) alert.open();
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
            Layout.fillWidth: true
            text: "Forget what Wendix learned?"
            textFormat: Text.PlainText
            font: Face.row
            color: alert.colors.ink
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: "Its guesses about where your files go, and the folders you hid, are forgotten. Activity and every file stay exactly as they are."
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
                objectName: "forgetCancel"
                colors: alert.colors
                title: "Cancel"
                onClicked: alert.model.cancelForget()
            }
            PressableButton {
                objectName: "forgetConfirm"
                implicitHeight: 36
                implicitWidth: forgetLabel.implicitWidth + 36
                Accessible.name: forgetLabel.text
                onClicked: alert.model.confirmForget()

                background: Rectangle {
                    radius: height / 2
                    color: Looks.scaledOpacity(alert.colors.red, 0.12)
                    border.width: 1
                    border.color: Looks.scaledOpacity(alert.colors.red, 0.35)
                }
                contentItem: Item {
                    Text {
                        id: forgetLabel
                        anchors.centerIn: parent
                        text: "Forget"
                        textFormat: Text.PlainText
                        font: Face.system(13.5, Font.DemiBold)
                        color: alert.colors.red
                    }
                }
            }
        }
    }
}

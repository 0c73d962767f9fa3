import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The sheet before starting over: what is forgotten and what is untouched, Cancel and the red
// "Start over". Escape and Cancel close it without a change; Return confirms nothing, and
// "Start over" takes no key of its own.
T.Popup {
    id: sheet

    required property StartFreshModel model

    parent: T.Overlay.overlay
    x: Math.round((parent.width - width) / 2)
    y: Math.max(0, Math.round((parent.height - height) / 2))
    width: 620
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 28
    onOpened: cancel.forceActiveFocus()
    onClosed: if (sheet.model.confirmingStartOver) sheet.model.cancelStartOver()

    Connections {
        target: sheet.model
        function onConfirmingChanged() {
            if (sheet.model.confirmingStartOver) sheet.open();
            else sheet.close();
        }
    }

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }

    background: Rectangle {
        radius: 16
        color: Theme.colors.groundMid
        border.width: 1
        border.color: Theme.colors.glassEdge
    }

    // The content is a property of its own, handed to `contentItem`, so that Cancel can be named
    // for the focus it takes on opening: naming an object inside the deferred `contentItem` would
    // undo the deferral.
    contentItem: body
    readonly property ColumnLayout body: ColumnLayout {
        spacing: 0
        Keys.onReturnPressed: event => event.accepted = true
        Keys.onEnterPressed: event => event.accepted = true

        Text {
            Layout.fillWidth: true
            text: "Start over completely?"
            textFormat: Text.PlainText
            font: Face.tracked(Face.system(26, Font.DemiBold), -0.6)
            color: Theme.colors.ink
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: "Wendix goes back to how it was the day you installed it. This can't be undone."
            textFormat: Text.PlainText
            font: Face.body
            color: Theme.colors.inkDim
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 20
            spacing: 10

            ImpactColumn {
                objectName: "forgottenColumn"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Forgotten"
                tint: Theme.colors.red
                lines: sheet.model.forgottenLines
            }
            ImpactColumn {
                objectName: "untouchedColumn"
                Layout.alignment: Qt.AlignTop
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                title: "Untouched"
                tint: Theme.colors.green
                lines: sheet.model.untouchedLines
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 22
            spacing: 10

            Item { Layout.fillWidth: true }
            PillButton {
                id: cancel
                objectName: "startOverCancel"
                title: "Cancel"
                onClicked: sheet.model.cancelStartOver()
            }
            PressableButton {
                objectName: "startOverConfirm"
                focusRadius: height / 2
                implicitHeight: 36
                implicitWidth: confirmLabel.implicitWidth + 36
                Accessible.name: confirmLabel.text
                onClicked: sheet.model.confirmStartOver()

                background: Rectangle {
                    radius: height / 2
                    color: "#D93A30"
                }
                contentItem: content
                Item {
                    id: content
                    Text {
                        id: confirmLabel
                        anchors.centerIn: parent
                        text: "Start over"
                        textFormat: Text.PlainText
                        font: Face.system(13.5, Font.DemiBold)
                        color: "white"
                    }
                }
            }
        }
    }
}

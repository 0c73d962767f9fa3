import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel.Design

// A question before something that cannot be undone: the question, what it means, Cancel and a
// red confirm button. It shows while `confirming` is true. Cancel, Escape or closing it any other
// way while still confirming emit `cancelled`; the confirm button emits `confirmed`. Return
// confirms nothing. The controls' object names start with `namePrefix` ("…Question", "…Cancel",
// "…Confirm").
T.Popup {
    id: alert

    property bool confirming: false
    property string question
    property string message
    property string confirmTitle
    property string namePrefix

    signal confirmed()
    signal cancelled()

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    width: 380
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape
    padding: 22
    onOpened: cancel.forceActiveFocus()
    onClosed: if (alert.confirming) alert.cancelled()
    onConfirmingChanged: alert.confirming ? alert.open() : alert.close()

    T.Overlay.modal: Rectangle { color: Qt.rgba(0, 0, 0, 0.35) }

    background: Rectangle {
        radius: 14
        color: Theme.colors.groundMid
        border.width: 1
        border.color: Theme.colors.glassEdge
    }

    // The content is a property of its own, handed to `contentItem`, so that Cancel can be named
    // for the focus it takes on opening: naming an object inside the deferred `contentItem` would
    // undo the deferral.
    contentItem: body
    readonly property ColumnLayout body: ColumnLayout {
        spacing: 8
        Keys.onReturnPressed: event => event.accepted = true
        Keys.onEnterPressed: event => event.accepted = true

        Text {
            objectName: alert.namePrefix + "Question"
            Layout.fillWidth: true
            text: alert.question
            textFormat: Text.PlainText
            font: Face.row
            color: Theme.colors.ink
            wrapMode: Text.Wrap
        }
        Text {
            Layout.fillWidth: true
            text: alert.message
            textFormat: Text.PlainText
            font: Face.label
            color: Theme.colors.inkDim
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.topMargin: 14
            spacing: 10

            Item { Layout.fillWidth: true }
            PillButton {
                id: cancel
                objectName: alert.namePrefix + "Cancel"
                title: "Cancel"
                onClicked: alert.cancelled()
            }
            PressableButton {
                objectName: alert.namePrefix + "Confirm"
                focusRadius: height / 2
                implicitHeight: 36
                implicitWidth: confirmLabel.implicitWidth + 36
                Accessible.name: confirmLabel.text
                onClicked: alert.confirmed()

                background: Rectangle {
                    radius: height / 2
                    color: Looks.scaledOpacity(Theme.colors.red, 0.12)
                    border.width: 1
                    border.color: Looks.scaledOpacity(Theme.colors.red, 0.35)
                }
                contentItem: content
                Item {
                    id: content
                    Text {
                        id: confirmLabel
                        anchors.centerIn: parent
                        text: alert.confirmTitle
                        textFormat: Text.PlainText
                        font: Face.system(13.5, Font.DemiBold)
                        color: Theme.colors.red
                    }
                }
            }
        }
    }
}

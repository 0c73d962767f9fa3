import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The question asked at start-up after a crash, as a small window modal to the application.
// Return answers with the default button, Escape and closing the window with "Don't Send".
ApplicationWindow {
    id: window

    required property QtObject question

    objectName: "crashReportQuestion"
    title: question.message
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    visible: question.open
    width: 440
    height: content.implicitHeight + 2 * content.anchors.margins
    minimumWidth: 360

    onClosing: question.dontSend()
    Component.onCompleted: {
        raise()
        requestActivate()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: question.send()
    }
    Shortcut {
        sequence: "Escape"
        onActivated: question.dontSend()
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: question.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            text: question.informativeText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            spacing: 8

            Button {
                objectName: "dontSendButton"
                text: question.dontSendButtonText
                onClicked: question.dontSend()
            }
            Button {
                objectName: "sendButton"
                text: question.sendButtonText
                highlighted: true
                onClicked: question.send()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quorvantel

// The question asked at start-up after a crash, as a small window modal to the application.
// Return answers with the default button, Escape and closing the window with "Don't Send".
ApplicationWindow {
    id: window

    required property CrashReportQuestionModel question

    objectName: "crashReportQuestion"
    title: window.question.message
    flags: Qt.Dialog
    modality: Qt.ApplicationModal
    visible: window.question.open
    width: 440
    height: content.implicitHeight + 2 * content.anchors.margins
    minimumWidth: 360

    onClosing: window.question.dontSend()
    Component.onCompleted: {
        raise()
        requestActivate()
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        onActivated: window.question.send()
    }
    Shortcut {
        sequence: "Escape"
        onActivated: window.question.dontSend()
    }

    ColumnLayout {
        id: content

        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label {
            Layout.fillWidth: true
            text: window.question.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            text: window.question.informativeText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            Layout.topMargin: 8
            spacing: 8

            Button {
                objectName: "dontSendButton"
                text: window.question.dontSendButtonText
                onClicked: window.question.dontSend()
            }
            Button {
                objectName: "sendButton"
                text: window.question.sendButtonText
                highlighted: true
                onClicked: window.question.send()
            }
        }
    }
}

import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    objectName: "mainWindow"
    width: 960
    height: 640
    minimumWidth: 720
    minimumHeight: 480
    visible: true
    title: "Quorvantel"

    Label {
        anchors.centerIn: parent
        text: "No documents waiting"
        textFormat: Text.PlainText
    }
}

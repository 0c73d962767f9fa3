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

    // The application's controller, handed over at load; the screens read it.
    property QtObject controller

    Label {
        anchors.centerIn: parent
        text: "No documents waiting"
        textFormat: Text.PlainText
    }
}

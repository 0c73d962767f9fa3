import QtQuick

// A row's count, drawn in its tone's look (a BadgeLook): bold on a capsule, or plain faint text.
Item {
    id: badge

    property string text
    property var look
    readonly property bool capsule: look ? look.capsule : false

    implicitWidth: label.implicitWidth + (capsule ? 14 : 0)
    implicitHeight: label.implicitHeight + (capsule ? 2 : 0)

    Rectangle {
        anchors.fill: parent
        visible: badge.capsule
        radius: height / 2
        color: badge.look.fill
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        font: badge.look ? badge.look.font : Qt.font({})
        color: badge.look ? badge.look.text : "transparent"
    }
}

import QtQuick
import Quorvantel
import Quorvantel.Design

// What the Inbox shows while the controller files a batch, shrinks a file or unpacks a zip: a
// spinner, the model's busy title and, when given, its detail (the file's name), centred in the
// space it is given.
Item {
    id: busy

    required property InboxScreenModel model

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 60, 520)
        spacing: 14

        Spinner {
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Text {
            objectName: "busyTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: busy.model.busyTitle
            textFormat: Text.PlainText
            font: Face.system(24, Font.DemiBold)
            color: Theme.colors.ink
        }
        Text {
            objectName: "busyDetail"
            width: parent.width
            visible: busy.model.busyDetail !== ""
            horizontalAlignment: Text.AlignHCenter
            text: busy.model.busyDetail
            textFormat: Text.PlainText
            font: Face.body
            color: Theme.colors.inkFaint
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The Inbox: a busy view while a batch is filed, a file shrunk or a zip unpacked; the Filed
// screen right after the last document was filed; the empty Inbox when nothing waits; otherwise
// the filing view. Which one shows, and every text and rule, comes from InboxScreenModel.
Item {
    id: screen

    required property AppController controller
    property var colors: Palettes.dusk

    readonly property alias model: inboxModel

    InboxScreenModel {
        id: inboxModel
        controller: screen.controller
    }

    Loader {
        id: shown
        objectName: "inboxState"
        anchors.fill: parent
        sourceComponent: {
            switch (inboxModel.state) {
            case InboxScreenModel.Busy: return busy;
            case InboxScreenModel.Filed: return filed;
            case InboxScreenModel.Empty: return empty;
            default: return filing;
            }
        }
    }

    Component {
        id: busy
        InboxBusy {
            colors: screen.colors
            title: inboxModel.busyTitle
            detail: inboxModel.busyDetail
        }
    }
    Component {
        id: filed
        FiledScreen {
            controller: screen.controller
            colors: screen.colors
        }
    }
    Component {
        id: empty
        EmptyInboxScreen {
            controller: screen.controller
            colors: screen.colors
        }
    }
    Component {
        id: filing
        InboxFilingView {
            model: inboxModel
            colors: screen.colors
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The Inbox: a busy view while a batch is filed, a file shrunk or a zip unpacked; the Filed
// screen right after the last document was filed; the empty Inbox when nothing waits; otherwise
// the filing view. Which one shows, and every text and rule, comes from InboxScreenModel.
Item {
    id: screen

    required property AppServices services

    readonly property alias model: inboxModel

    InboxScreenModel {
        id: inboxModel
        folderIndex: screen.services.folderIndex
        captureQueue: screen.services.captureQueue
        suggestions: screen.services.suggestions
        filing: screen.services.filing
        preferences: screen.services.preferences
    }

    // The filing view drawn out of sight while nothing waits, until it has fully arrived: a clipped
    // pixel of it, disabled so that it takes no keyboard focus, over a model of its own that holds
    // no file. The first document that lands is then drawn as fast as any later one.
    ViewRehearsal {
        id: filingRehearsal
    }
    Item {
        width: 1
        height: 1
        clip: true
        enabled: false

        Loader {
            id: rehearsed
            objectName: "filingRehearsal"
            width: screen.width
            height: screen.height
            active: filingRehearsal.wanted
            asynchronous: true
            sourceComponent: InboxFilingView {
                model: InboxScreenModel {}
            }
            onLoaded: (item as InboxFilingView).services = screen.services
        }
        Connections {
            target: rehearsed.status === Loader.Ready ? screen.Window.window : null
            function onFrameSwapped() {
                filingRehearsal.frameSwapped()
                if (filingRehearsal.wanted) screen.Window.window.update()
            }
        }
    }

    // Each of the Inbox's views is made the first time it shows and then kept, shown (and taking
    // input) only while theirs is the state: a filing passes through the filing view, the busy view,
    // the Filed screen and the empty Inbox, and making them afresh each time was most of what a
    // filing cost the main thread. Everything they show is their models', which start each file
    // afresh; the filing view is told when it shows again (`arrive`) so that it comes in as a view
    // just made does, and the Filed screen and the empty Inbox read what they show again whenever
    // they show (their models follow their `visible`).
    KeptView {
        id: busyView
        objectName: "inboxBusy"
        shown: inboxModel.state === InboxScreenModel.Busy
        sourceComponent: busy
    }
    KeptView {
        id: filingView
        objectName: "inboxFiling"
        shown: inboxModel.state === InboxScreenModel.Filing
        sourceComponent: filing
        onLoaded: {
            (item as InboxFilingView).services = screen.services
            filingRehearsal.realViewShown()
        }
        onShownAgain: (item as InboxFilingView).arrive()
        onPutAway: (item as InboxFilingView).putAway()
    }
    KeptView {
        objectName: "inboxFiled"
        shown: inboxModel.state === InboxScreenModel.Filed
        sourceComponent: filed
    }
    KeptView {
        objectName: "inboxEmpty"
        shown: inboxModel.state === InboxScreenModel.Empty
        sourceComponent: empty
    }

    Component {
        id: busy
        InboxBusy {
            title: inboxModel.busyTitle
            detail: inboxModel.busyDetail
        }
    }
    Component {
        id: filed
        FiledScreen {
            services: screen.services
        }
    }
    Component {
        id: empty
        EmptyInboxScreen {
            services: screen.services
        }
    }
    Component {
        id: filing
        InboxFilingView {
            model: inboxModel
        }
    }
}

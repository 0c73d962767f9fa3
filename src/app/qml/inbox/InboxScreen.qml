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
        thumbnails: screen.services.thumbnails
    }

    // What the Inbox shows: a click aimed at one view, document or pane does not act on the next.
    ScreenContent {
        shows: inboxModel.state
    }
    ScreenContent {
        shows: inboxModel.currentPath
    }
    ScreenContent {
        shows: inboxModel.mode
    }

    // The filing view drawn out of sight while nothing waits, until it has fully arrived: a clipped
    // pixel of it, disabled so that it takes no keyboard focus, over a model of its own that holds
    // no file. The first document that lands is then drawn as fast as any later one. It begins
    // once the window has drawn what the Inbox shows.
    ViewRehearsal {
        id: filingRehearsal
    }
    Connections {
        target: filingRehearsal.wanted && !filingRehearsal.due ? screen.Window.window : null
        function onFrameSwapped() { filingRehearsal.screenDrawn() }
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
            active: filingRehearsal.due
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
        onLoaded: screen.keepKeyboardIn(item)
        onShownAgain: screen.keepKeyboardIn(item)
    }
    KeptView {
        objectName: "inboxEmpty"
        shown: inboxModel.state === InboxScreenModel.Empty
        sourceComponent: empty
        onLoaded: screen.keepKeyboardIn(item)
        onShownAgain: screen.keepKeyboardIn(item)
    }

    // A keyboard user keeps their place when the view they were in goes away (the last document
    // filed with Return, the Filed screen giving way to the empty Inbox): the view that shows
    // takes the focus on its first control, with the focus ring, so that Tab goes on from there.
    // The focus the user moved elsewhere themselves stays where they put it.
    property Item lastFocused: null
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() {
            const focused = screen.Window.activeFocusItem
            if (screen.holds(screen, focused))
                screen.lastFocused = focused
            else if (screen.lastFocused && screen.lastFocused.visible && screen.lastFocused.enabled)
                screen.lastFocused = null
        }
    }
    function holds(ancestor: Item, item: Item): bool {
        for (let at = item; at; at = at.parent) {
            if (at === ancestor) return true
        }
        return false
    }
    function keepKeyboardIn(view: Item) {
        focusHandOver.view = view
        focusHandOver.restart()
    }
    // Once every view has followed the state: the view going may be put away after this one shows.
    Timer {
        id: focusHandOver
        property Item view: null
        interval: 0
        onTriggered: {
            const lost = screen.lastFocused
            if (!view || !view.visible || !lost || (lost.visible && lost.enabled)) return
            const first = view.nextItemInFocusChain(true)
            if (first && screen.holds(view, first)) first.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    Component {
        id: busy
        InboxBusy {
            model: inboxModel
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

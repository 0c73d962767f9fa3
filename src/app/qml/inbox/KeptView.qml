import QtQuick

// A view of the Inbox made the first time it shows and kept from then on: drawn, and able to take
// the keyboard, only while `shown`. `shownAgain` tells the view it shows once more (a view just
// made needs no telling), `putAway` that it stopped showing.
Loader {
    id: kept

    property bool shown: false

    signal shownAgain()
    signal putAway()

    anchors.fill: parent
    active: false
    visible: shown
    enabled: shown

    Component.onCompleted: if (shown) active = true
    onShownChanged: {
        if (!item) {
            if (shown) active = true;
        } else if (shown) {
            kept.shownAgain();
        } else {
            kept.putAway();
        }
    }
}

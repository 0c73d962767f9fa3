import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The filing view: the header over the document column (300 wide) and the mode column (at most
// 680 wide), which shows the decision panel, the folder browser or the new-folder pane. A change
// of mode brings the new column in from a touch smaller, fading in, on the interactive curve.
// In a narrow window the document column gives up width (down to 200) before the mode column
// is narrower than its row of action circles, so that nothing is cut off at the smallest window.
Item {
    id: view

    required property InboxScreenModel model
    // What the folder panes are made with; the Inbox screen sets it once the view is made (a
    // pane is made only when its mode begins, after that).
    property AppServices services

    // 300, or less (down to 200) where the window leaves the mode column less than the decision
    // panel's row of action circles needs; the columns' insets are 30 and their spacing 36.
    readonly property real documentWidth: Math.max(200, Math.min(300, width - 2 * 30 - 36
                                                                      - actionsWidth))
    // What the decision panel's row of action circles needs with every circle shown, as the panel
    // last laid it out: kept while a pane shows in its place.
    property real actionsWidth: 0

    // The view is kept while the Inbox shows other things. Shown again, it comes in as a view just
    // made: the document at rest, the mode column arriving, a pane made afresh (it runs its start
    // step again), the decision panel's palette from its first row with the focus in its search.
    function arrive() {
        documentColumn.settle();
        if (!modeColumn.active) {
            modeColumn.active = true;
        } else {
            arrival.restart();
            if (view.model.mode === InboxScreenModel.Deciding)
                (modeColumn.item as DecisionPanel).arrive();
        }
    }
    // Put away while the Inbox shows something else: nothing of it stays open or keeps animating
    // out of sight, and a pane goes (its start step runs when the view shows again).
    function putAway() {
        arrival.complete();
        documentColumn.putAway();
        deleteAllAlert.close();
        if (view.model.mode !== InboxScreenModel.Deciding) modeColumn.active = false;
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenHeader {
            objectName: "inboxHeader"
            Layout.topMargin: 34  // the title sits level with the sidebar's wordmark
            title: view.model.title
            subtitle: view.model.subtitle

            PillButton {
                objectName: "backButton"
                visible: view.model.mode !== InboxScreenModel.Deciding
                title: "Back"
                symbol: "chevron.left"
                onClicked: view.model.goBack()
            }
        }

        RowLayout {
            id: columns
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.topMargin: 12
            Layout.bottomMargin: 30
            spacing: 36

            DocumentColumn {
                id: documentColumn
                objectName: "documentColumn"
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: view.documentWidth
                Layout.maximumWidth: view.documentWidth
                model: view.model
            }

            Loader {
                id: modeColumn
                objectName: "modeColumn"
                // All the room left, up to 680; beyond that its cell grows and the column keeps
                // to its left edge.
                Layout.alignment: Qt.AlignTop | Qt.AlignLeft
                Layout.fillWidth: true
                Layout.preferredWidth: 680
                Layout.maximumWidth: 680
                Layout.fillHeight: true
                transformOrigin: Item.TopLeft
                sourceComponent: view.model.mode === InboxScreenModel.Browsing ? browsing
                               : view.model.mode === InboxScreenModel.Naming ? naming : deciding
                onLoaded: arrival.restart()

                Binding {
                    target: view
                    property: "actionsWidth"
                    when: (modeColumn.item as DecisionPanel) !== null
                    value: (modeColumn.item as DecisionPanel)?.actionsWidth ?? 0
                    restoreMode: Binding.RestoreNone
                }

                ParallelAnimation {
                    id: arrival
                    NumberAnimation {
                        target: modeColumn; property: "opacity"; from: 0; to: 1
                        duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve
                    }
                    NumberAnimation {
                        target: modeColumn; property: "scale"; from: 0.985; to: 1
                        duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve
                    }
                }
            }
        }
    }

    Component {
        id: deciding
        DecisionPanel {
            model: view.model
        }
    }
    // Each pane is made afresh when its mode begins (it runs its start step once) and reports
    // back through the model's pane calls; "" means the top level.
    Component {
        id: browsing
        FolderBrowser {
            objectName: "browsePane"
            services: view.services
            startIn: view.model.browseStartID
            nearGuess: view.model.browseNearGuess
            onNewFolder: parentID => view.model.browserAsksForNewFolder(parentID)
        }
    }
    Component {
        id: naming
        NewFolderPane {
            objectName: "newFolderPane"
            services: view.services
            startIn: view.model.newFolderParentID
            onBrowse: parentID => view.model.paneBrowsesInstead(parentID)
            onCreatedOnly: parentID => view.model.paneCreatedOnly(parentID)
        }
    }

    // Counts the files waiting when it was asked, and only those go.
    ConfirmAlert {
        id: deleteAllAlert
        namePrefix: "deleteAll"
        confirming: view.model.confirmingDeleteAll
        question: view.model.deleteAllQuestion
        message: view.model.deleteAllMessage
        confirmTitle: "Move to Trash"
        onConfirmed: view.model.confirmDeleteAll()
        onCancelled: view.model.cancelDeleteAll()
    }
}

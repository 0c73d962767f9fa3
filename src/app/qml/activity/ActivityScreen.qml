import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The Activity screen: recent filings and put-backs by day, newest first, narrowed by the filter
// pills in the header, each filing with a way to put it back. A put-back that failed says why
// above the list until it is dismissed.
Item {
    id: screen

    required property AppServices services

    ActivityModel {
        id: activityModel
        objectName: "activityModel"
        filing: screen.services.filing
        reveal: Reveal
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenHeader {
            Layout.topMargin: Sections.headerTopInset
            title: activityModel.title
            subtitle: activityModel.subtitle

            Row {
                spacing: 6

                Repeater {
                    model: activityModel.filters
                    // A pill's choice is taken here, where the screen's model is in scope.
                    onItemAdded: (index, item) => (item as FilterPill).picked.connect(
                                     raw => activityModel.filter = raw)

                    FilterPill {}
                }
            }
        }

        Banner {
            objectName: "problemBanner"
            Layout.fillWidth: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.bottomMargin: 12
            visible: activityModel.problem !== ""
            tone: "red"
            title: activityModel.problem
            actionLabel: activityModel.dismissTitle
            onActionClicked: activityModel.dismissProblem()
        }

        ListView {
            id: list
            objectName: "eventList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !activityModel.empty
            model: activityModel
            spacing: 5
            leftMargin: 30
            rightMargin: 30
            bottomMargin: 30
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            T.ScrollBar.vertical: ThinScrollBar {}

            delegate: Loader {
                id: entry

                required property string kind
                required property string title
                required property bool firstDay
                required property string eventID
                required property string name
                required property string filePath
                required property bool putBack
                required property string detail
                required property string time
                required property bool undoOffered
                required property string status
                required property string openTip
                required property string destinationTip

                width: ListView.view.width - ListView.view.leftMargin - ListView.view.rightMargin
                sourceComponent: kind === "day" ? dayTitle : eventRow

                Component {
                    id: dayTitle

                    Item {
                        implicitHeight: label.implicitHeight + label.y + 4

                        CapsLabel {
                            id: label
                            y: entry.firstDay ? 0 : 16
                            caption: entry.title
                        }
                    }
                }
                Component {
                    id: eventRow

                    EventRow {
                        objectName: "eventRow"
                        activity: activityModel
                        eventID: entry.eventID
                        name: entry.name
                        filePath: entry.filePath
                        putBack: entry.putBack
                        detail: entry.detail
                        time: entry.time
                        undoOffered: entry.undoOffered
                        status: entry.status
                        openTip: entry.openTip
                        destinationTip: entry.destinationTip
                    }
                }
            }
        }

        // Nothing to list under the filter.
        GlassCard {
            objectName: "emptyCard"
            Layout.fillWidth: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            implicitHeight: empty.implicitHeight + 40
            visible: activityModel.empty
            radius: 16

            ColumnLayout {
                id: empty
                anchors.fill: parent
                anchors.margins: 20
                spacing: 6

                Text {
                    Layout.fillWidth: true
                    text: activityModel.emptyTitle
                    textFormat: Text.PlainText
                    font: Face.row
                    color: Theme.colors.ink
                    wrapMode: Text.Wrap
                }
                Text {
                    Layout.fillWidth: true
                    text: activityModel.emptyDetail
                    textFormat: Text.PlainText
                    font: Face.body
                    color: Theme.colors.inkFaint
                    wrapMode: Text.Wrap
                }
            }
        }
        Item {
            Layout.fillHeight: true
            visible: activityModel.empty
        }
    }
}

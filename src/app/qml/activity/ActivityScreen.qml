import QtQuick
import QtQuick.Layouts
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

        ActivityList {
            objectName: "eventList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !activityModel.empty
            activity: activityModel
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

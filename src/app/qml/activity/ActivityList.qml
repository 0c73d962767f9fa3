import QtQuick
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The Activity screen's list: a row per filing or put-back, newest first, each day's rows under
// the day's title. The rows and titles reach the model through the list they are in
// (ListView.view), the one place that knows it.
ListView {
    id: list

    required property ActivityModel activity

    model: list.activity
    spacing: 5
    leftMargin: 30
    rightMargin: 30
    bottomMargin: 30
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: ThinScrollBar {}
    FocusFollower { view: list }

    section.property: "day"
    section.delegate: Item {
        id: day

        required property string section
        readonly property ActivityList view: day.ListView.view as ActivityList

        width: day.view.width - day.view.leftMargin - day.view.rightMargin
        // The list's spacing stands between a title and its first row, as between rows.
        implicitHeight: title.implicitHeight + title.y + 4 + day.view.spacing

        CapsLabel {
            id: title
            objectName: "dayTitle"
            y: day.section === day.view.activity.firstDay ? 0 : 16
            // Nothing for a day no longer listed, while the list lets its title go.
            caption: day.view.activity.dayTitles[day.section] ?? ""
        }
    }

    delegate: EventRow {
        id: row
        objectName: "eventRow"
        width: row.ListView.view.width - row.ListView.view.leftMargin - row.ListView.view.rightMargin
        activity: (row.ListView.view as ActivityList).activity
    }
}

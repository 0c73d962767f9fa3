import QtQuick
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The Set-aside screen's list: a row per file set aside, as the set-aside model has them. The rows
// reach the model through the list they are in (ListView.view), the one place that knows it.
ListView {
    id: list

    required property SetAsideModel setAside

    model: list.setAside.rows
    spacing: 8
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    T.ScrollBar.vertical: ThinScrollBar {}
    FocusFollower { view: list }

    delegate: SetAsideRow {
        id: row
        width: row.ListView.view.width
        setAside: (row.ListView.view as SetAsideList).setAside
    }
}

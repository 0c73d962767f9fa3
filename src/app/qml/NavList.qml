import QtQuick
import Quorvantel
import Quorvantel.Design

// The sidebar's navigation rows, one per section in the order Sections gives, 2 apart, as tall as
// they are together. The rows reach the sidebar's model, the section shown and the pick through the
// list they are in (ListView.view), the one place that knows them.
ListView {
    id: list

    required property SidebarModel sidebarModel
    // The section the window shows (a raw value).
    property string shownSection

    signal sectionPicked(string section)

    implicitHeight: list.contentHeight
    spacing: 2
    interactive: false
    model: Sections.navigation

    delegate: NavRow {
        id: navEntry

        required property string modelData

        objectName: "navRow-" + navEntry.modelData
        width: navEntry.ListView.view.width
        sidebarModel: (navEntry.ListView.view as NavList).sidebarModel
        section: navEntry.modelData
        selected: (navEntry.ListView.view as NavList).shownSection === navEntry.modelData
        onClicked: (navEntry.ListView.view as NavList).sectionPicked(navEntry.modelData)
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// One navigation row of the sidebar: the section's symbol and title and its badge. Selected, it
// sits on the soft accent with a border; hovered (and not selected), on glass.
PressableButton {
    id: row

    property SidebarModel sidebarModel
    property string section
    property bool selected: false

    readonly property string badge: row.sidebarModel.badges.of(row.section)

    implicitHeight: 36
    pressScale: 0.985
    focusRadius: 9
    leftPadding: 11
    rightPadding: 11
    Accessible.name: Sections.title(section)

    background: Item {
        Rectangle {
            anchors.fill: parent
            radius: 9
            color: row.sidebarModel.rowFill(Theme.colors, false, true)
            opacity: row.hovered && !row.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve } }
        }
        Rectangle {
            anchors.fill: parent
            radius: 9
            color: row.sidebarModel.rowFill(Theme.colors, true, false)
            border.width: 1
            border.color: row.sidebarModel.rowBorder(Theme.colors, true)
            opacity: row.selected ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: WindowMotion.sectionDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve } }
        }
    }

    contentItem: RowLayout {
        spacing: 11

        Item {
            Layout.preferredWidth: 16
            Layout.fillHeight: true
            Symbol {
                objectName: "navIcon"
                anchors.centerIn: parent
                name: Sections.symbol(row.section)
                size: 13
                color: row.sidebarModel.iconColor(Theme.colors, row.section, row.selected, row.badge !== "")
            }
        }
        Text {
            text: Sections.title(row.section)
            textFormat: Text.PlainText
            font: Face.system(13, row.selected ? Font.DemiBold : Font.Normal)
            color: row.sidebarModel.titleColor(Theme.colors, row.selected)
        }
        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 6
        }
        NavBadge {
            objectName: "badge-" + row.section
            visible: row.badge !== ""
            text: row.badge
            look: row.sidebarModel.badgeLook(Theme.colors, row.sidebarModel.badgeTone(row.section))
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The main window's left column: the wordmark, a row for each of Inbox, Activity and Set aside
// with its count badge, and a footer with the watching status (a click fixes it when watching
// stopped) and the gear that opens Settings.
Rectangle {
    id: sidebar

    required property AppServices services
    // The section the window shows (a raw value).
    property string section: "inbox"

    signal sectionPicked(string section)

    implicitWidth: 248
    color: Theme.colors.sidebar

    Behavior on color { ColorAnimation { duration: WindowMotion.appearanceDuration; easing.type: Easing.Bezier; easing.bezierCurve: WindowMotion.appearanceCurve } }

    SidebarModel {
        id: model
        captureQueue: sidebar.services.captureQueue
        watchingService: sidebar.services.watching
        // Settings tells folder by folder why watching could not start.
        onReasonsWanted: sidebar.sectionPicked("settings")
    }

    // The line along the trailing edge.
    Rectangle {
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 1
        color: Theme.colors.divider
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.rightMargin: 1
        spacing: 0

        Item { Layout.preferredHeight: 52 }

        Wordmark {
            Layout.leftMargin: 20
            Layout.rightMargin: 20
            Layout.bottomMargin: 22
        }

        NavList {
            Layout.fillWidth: true
            Layout.leftMargin: 10
            Layout.rightMargin: 10
            sidebarModel: model
            shownSection: sidebar.section
            onSectionPicked: section => sidebar.sectionPicked(section)
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 12
        }

        // The footer.
        Item {
            Layout.fillWidth: true
            implicitHeight: footer.implicitHeight + 14 + 16

            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                height: 1
                color: Theme.colors.divider
            }

            RowLayout {
                id: footer
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.topMargin: 14
                anchors.bottomMargin: 16
                spacing: 9

                PressableButton {
                    id: status
                    objectName: "watchingStatus"
                    focusRadius: 4
                    Layout.minimumWidth: 0
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    pressScale: 1
                    enabled: !model.watching
                    Accessible.name: model.watchingLine
                    contentItem: StatusDot {
                        objectName: "watchingDot"
                        color: model.statusDotColor(Theme.colors, model.watching)
                        text: model.watchingLine
                    }
                    background: null
                    onClicked: model.fixWatching()

                    DesignToolTip {
                        text: model.statusTooltip
                        visible: status.hovered && text !== ""
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 6
                }

                PressableButton {
                    id: gear
                    objectName: "settingsButton"
                    focusRadius: 11
                    implicitWidth: 22
                    implicitHeight: 22
                    pressScale: 1
                    Accessible.name: "Settings"
                    contentItem: Item {
                        Symbol {
                            anchors.centerIn: parent
                            name: "gearshape"
                            size: 12
                            color: model.gearColor(Theme.colors, sidebar.section)
                        }
                    }
                    background: Item {}
                    onClicked: sidebar.sectionPicked("settings")

                    DesignToolTip {
                        text: "Settings"
                        visible: gear.hovered
                    }
                }
            }
        }
    }
}

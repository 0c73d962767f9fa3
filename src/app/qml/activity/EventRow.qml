import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// One filing or put-back in the Activity list, shown from the row's roles: the file's icon, its
// name (opens it) over where it went (a filing's destination opens that folder), the time, a
// button that shows the file in the file manager while the pointer is over the row, and "Undo"
// for a filing that can still be put back. Right-clicking offers the file menu.
GlassCard {
    id: row

    // The list's model, whose actions the row's buttons take.
    required property ActivityModel activity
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

    readonly property bool hovering: hover.hovered

    implicitHeight: 56
    radius: 12

    HoverHandler { id: hover }

    RevealFileMenu {
        id: menu
        objectName: "rowMenu"
        path: row.filePath
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 14

        FileTypeIcon {
            Layout.alignment: Qt.AlignVCenter
            path: row.filePath
            size: 26
            fallbackColor: Theme.colors.inkFaint
            opacity: row.putBack ? 0.5 : 1
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.maximumWidth: Math.ceil(implicitWidth)
            Layout.minimumWidth: 0
            spacing: 2

            PressableButton {
                id: nameButton
                objectName: "nameButton"
                focusRadius: 3
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
                Accessible.name: row.openTip
                contentItem: Text {
                    text: row.name
                    textFormat: Text.PlainText
                    font: Face.row
                    color: Theme.colors.ink
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                background: null
                onClicked: row.activity.openFile(row.eventID)

                DesignToolTip {
                    text: row.openTip
                    visible: nameButton.hovered
                }
            }

            Text {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                visible: row.putBack
                text: row.detail
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.inkFaint
                elide: Text.ElideLeft
                maximumLineCount: 1
            }

            PressableButton {
                id: destinationButton
                objectName: "destinationButton"
                focusRadius: 3
                Layout.fillWidth: true
                Layout.maximumWidth: implicitWidth
                Layout.minimumWidth: 0
                visible: !row.putBack
                Accessible.name: row.destinationTip
                contentItem: RowLayout {
                    spacing: 4

                    Text {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: row.detail
                        textFormat: Text.PlainText
                        font: Face.micro
                        color: row.hovering ? Theme.colors.accent : Theme.colors.inkFaint
                        elide: Text.ElideLeft
                        maximumLineCount: 1

                        Behavior on color {
                            ColorAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
                        }
                    }
                    Symbol {
                        name: "arrow.up.forward"
                        size: 7.5
                        color: Theme.colors.accent
                        opacity: row.hovering ? 1 : 0

                        Behavior on opacity {
                            NumberAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
                        }
                    }
                }
                background: null
                onClicked: row.activity.showDestination(row.eventID)

                DesignToolTip {
                    text: row.destinationTip
                    visible: destinationButton.hovered
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.minimumWidth: 8
        }

        Text {
            objectName: "timeText"
            Layout.preferredWidth: 62
            horizontalAlignment: Text.AlignRight
            text: row.time
            textFormat: Text.PlainText
            font: Face.micro
            color: Theme.colors.inkFaint
        }

        ShowInFilesButton {
            objectName: "showInFilesButton"
            help: row.activity.showFileTip
            size: 26
            shown: row.hovering
            onClicked: row.activity.showFile(row.eventID)

            Behavior on opacity {
                NumberAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
            }
        }

        // "undone" or the Undo pill, in one slot as wide as the wider of the two, so that the
        // time column stands in the same place on every row.
        Item {
            Layout.preferredWidth: Math.max(60, Math.ceil(undoButton.implicitWidth))
            Layout.fillHeight: true

            Text {
                objectName: "statusText"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: !row.undoOffered
                horizontalAlignment: Text.AlignRight
                text: row.status
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.inkFaint
            }
            PillButton {
                id: undoButton
                objectName: "undoButton"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: row.undoOffered
                title: row.activity.undoTitle
                onClicked: row.activity.undo(row.eventID)
            }
        }
    }

    // Over the buttons, so that a secondary click anywhere opens the menu and reaches no button.
    SecondaryClickArea {
        onClicked: menu.popupIfAny()
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// One numbered step of onboarding: a round marker (the number, or a check mark once done), the
// step's title over its detail. Changes animate over the duration of a change of state on the
// shared curve.
Item {
    id: step

    property int number
    property string title
    property string detail
    property bool done: false

    implicitHeight: content.implicitHeight + 28
    Layout.fillWidth: true

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 14
        anchors.bottomMargin: 14
        spacing: 14

        Rectangle {
            objectName: "marker"
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            Layout.alignment: Qt.AlignVCenter
            radius: 12
            color: step.done ? Theme.colors.green : Theme.colors.accentSoft
            border.width: step.done ? 0 : 1
            border.color: Theme.colors.accentSoftEdge

            Behavior on color {
                ColorAnimation { duration: Motion.stateDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
            }

            Symbol {
                anchors.centerIn: parent
                name: "checkmark"
                size: 11
                color: "white"
                opacity: step.done ? 1 : 0
                Behavior on opacity {
                    NumberAnimation { duration: Motion.stateDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
                }
            }
            Text {
                anchors.centerIn: parent
                text: step.number
                textFormat: Text.PlainText
                font: Face.system(12, Font.DemiBold)
                color: Theme.colors.accent
                opacity: step.done ? 0 : 1
                Behavior on opacity {
                    NumberAnimation { duration: Motion.stateDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Text {
                Layout.fillWidth: true
                text: step.title
                textFormat: Text.PlainText
                font: Face.system(14, Font.DemiBold)
                color: Theme.colors.ink
                wrapMode: Text.Wrap
            }
            Text {
                Layout.fillWidth: true
                text: step.detail
                textFormat: Text.PlainText
                font: Face.label
                color: Theme.colors.inkFaint
                wrapMode: Text.Wrap
            }
        }

        Item {
            Layout.minimumWidth: 8
        }
    }
}

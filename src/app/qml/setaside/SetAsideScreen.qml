import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The Set-aside screen: the files that were caught but not filed, each with the reason, and what
// can be done with them; the header's link empties the list. Only the rows scroll.
Item {
    id: screen

    required property QtObject controller
    property var colors: Palettes.dusk

    SetAsideModel {
        id: setAsideModel
        objectName: "setAsideModel"
        controller: screen.controller
        reveal: Reveal
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenHeader {
            Layout.topMargin: Sections.headerTopInset
            colors: screen.colors
            title: setAsideModel.title
            subtitle: setAsideModel.subtitle

            LinkButton {
                objectName: "clearButton"
                visible: setAsideModel.count > 0
                colors: screen.colors
                small: true
                title: setAsideModel.clearTitle
                onClicked: setAsideModel.clear()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.bottomMargin: 30
            spacing: 14

            Text {
                objectName: "explanation"
                Layout.preferredWidth: 620
                visible: setAsideModel.count > 0
                text: setAsideModel.explanation
                textFormat: Text.PlainText
                font: Face.body
                color: screen.colors.inkDim
                wrapMode: Text.Wrap
            }

            ListView {
                objectName: "rowList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: setAsideModel.count > 0
                model: screen.controller.recentlySkipped
                spacing: 8
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                T.ScrollBar.vertical: ListScrollBar { colors: screen.colors }

                delegate: SetAsideRow {
                    width: ListView.view.width
                    colors: screen.colors
                    setAside: setAsideModel
                }
            }

            // Nothing set aside.
            GlassCard {
                objectName: "emptyCard"
                Layout.preferredWidth: Math.min(empty.implicitWidth, 560) + 40
                Layout.maximumWidth: parent.width
                implicitHeight: empty.implicitHeight + 40
                visible: setAsideModel.count === 0
                colors: screen.colors
                radius: 16

                ColumnLayout {
                    id: empty
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 6

                    Text {
                        Layout.fillWidth: true
                        text: setAsideModel.emptyTitle
                        textFormat: Text.PlainText
                        font: Face.row
                        color: screen.colors.ink
                        wrapMode: Text.Wrap
                    }
                    Text {
                        Layout.fillWidth: true
                        text: setAsideModel.emptyDetail
                        textFormat: Text.PlainText
                        font: Face.body
                        color: screen.colors.inkFaint
                        wrapMode: Text.Wrap
                    }
                }
            }
            Item {
                Layout.fillHeight: true
                visible: setAsideModel.count === 0
            }
        }
    }
}

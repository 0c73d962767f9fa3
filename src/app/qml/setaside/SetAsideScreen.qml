import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The Set-aside screen: the files that were caught but not filed, each with the reason, and what
// can be done with them; the header's link empties the list. Only the rows scroll.
Item {
    id: screen

    required property AppServices services

    SetAsideModel {
        id: setAsideModel
        objectName: "setAsideModel"
        captureQueue: screen.services.captureQueue
        reveal: Reveal
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenHeader {
            Layout.topMargin: Sections.headerTopInset
            title: setAsideModel.title
            subtitle: setAsideModel.subtitle

            LinkButton {
                objectName: "clearButton"
                visible: setAsideModel.count > 0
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

            // The explanation keeps its width whatever the window's; its height follows the text.
            Item {
                Layout.preferredWidth: explanation.width
                Layout.preferredHeight: explanation.height
                visible: setAsideModel.count > 0

                Text {
                    id: explanation
                    objectName: "explanation"
                    width: 620
                    text: setAsideModel.explanation
                    textFormat: Text.PlainText
                    font: Face.body
                    color: Theme.colors.inkDim
                    wrapMode: Text.Wrap
                }
            }

            SetAsideList {
                objectName: "rowList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: setAsideModel.count > 0
                setAside: setAsideModel
            }

            // Nothing set aside: a card as wide as its texts, but no wider than 560 for them.
            GlassCard {
                objectName: "emptyCard"
                Layout.preferredWidth: Math.min(560, Math.max(emptyTitleWidth.advanceWidth,
                                                              emptyDetailWidth.advanceWidth)) + 40
                implicitHeight: emptyTexts.implicitHeight + 40
                visible: setAsideModel.count === 0
                radius: 16

                TextMetrics { id: emptyTitleWidth; font: Face.row; text: setAsideModel.emptyTitle }
                TextMetrics { id: emptyDetailWidth; font: Face.body; text: setAsideModel.emptyDetail }

                Column {
                    id: emptyTexts
                    x: 20
                    y: 20
                    width: parent.width - 40
                    spacing: 6

                    Text {
                        width: parent.width
                        text: setAsideModel.emptyTitle
                        textFormat: Text.PlainText
                        font: Face.row
                        color: Theme.colors.ink
                        wrapMode: Text.Wrap
                    }
                    Text {
                        width: parent.width
                        text: setAsideModel.emptyDetail
                        textFormat: Text.PlainText
                        font: Face.body
                        color: Theme.colors.inkFaint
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

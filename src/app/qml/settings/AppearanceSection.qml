import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// Appearance: a card per look, and the switch that hands Light and Dark to the system.
SectionColumn {
    id: section

    required property AppearanceSectionModel model

    heading: "Appearance"
    Layout.fillWidth: true

    // A flow, not a layout: where the cards leave the switch less than 190 beside them (the
    // smallest window), its column goes on a row of its own under them.
    Flow {
        id: looks
        objectName: "looks"
        Layout.fillWidth: true
        spacing: 12

        // The width the three cards leave on their row.
        readonly property real besideCards: width - 3 * (186 + spacing)

        Repeater {
            model: section.model.themeCards
            // The cards' clicks are taken here, where the section's model is in scope.
            onItemAdded: (index, item) => {
                const swatch = item as ThemeSwatch
                swatch.clicked.connect(() => section.model.chooseAppearance(swatch.option))
            }

            ThemeSwatch {
                required option
                required name
                required selected
                required caption
                required captionAccent

                objectName: "swatch-" + option
            }
        }

        Item {
            objectName: "followColumn"
            width: looks.besideCards >= 190 ? looks.besideCards : looks.width
            implicitHeight: follow.implicitHeight + 6

            ColumnLayout {
                id: follow
                x: 8
                y: 6
                width: parent.width - 8
                spacing: 7

                RowLayout {
                    spacing: 8

                    DesignSwitch {
                        id: followSwitch
                        objectName: "followSystemSwitch"
                        value: section.model.followSystem
                        Accessible.name: followLabel.text
                        onFlipped: on => section.model.setFollowSystem(on)
                    }
                    Text {
                        id: followLabel
                        text: "Follow the computer"
                        textFormat: Text.PlainText
                        font: Face.body
                        color: Theme.colors.inkDim

                        TapHandler {
                            onTapped: {
                                followSwitch.toggle();
                                followSwitch.toggled();
                            }
                        }
                    }
                }
                Text {
                    objectName: "followDetail"
                    Layout.fillWidth: true
                    text: section.model.followDetail
                    textFormat: Text.PlainText
                    font: Face.micro
                    color: Theme.colors.inkFaint
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}

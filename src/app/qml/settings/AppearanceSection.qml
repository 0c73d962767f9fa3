import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// Appearance: a card per look, and the switch that hands Light and Dark to the system; where the
// cards leave the switch too little room (the smallest window), it goes under them.
SectionColumn {
    id: section

    heading: "Appearance"
    Layout.fillWidth: true

    GridLayout {
        id: looks
        objectName: "looks"
        Layout.fillWidth: true
        columnSpacing: 12
        rowSpacing: 12
        // Three cards of 186 and the switch's column of at least 190 beside them.
        columns: width >= 3 * 186 + 3 * 12 + 8 + 190 ? 4 : 3

        Repeater {
            model: section.model.themeCards

            ThemeSwatch {
                objectName: "swatch-" + modelData.option
                Layout.alignment: Qt.AlignTop
                colors: section.colors
                card: modelData
                onClicked: section.model.chooseAppearance(modelData.option)
            }
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignTop
            Layout.fillWidth: true
            Layout.columnSpan: looks.columns === 4 ? 1 : 3
            Layout.leftMargin: 8
            Layout.topMargin: 6
            spacing: 7

            RowLayout {
                spacing: 8

                DesignSwitch {
                    id: follow
                    objectName: "followSystemSwitch"
                    colors: section.colors
                    checked: section.model.followSystem
                    Accessible.name: followLabel.text
                    onToggled: {
                        const on = checked;
                        checked = Qt.binding(() => section.model.followSystem);
                        section.model.setFollowSystem(on);
                    }
                }
                Text {
                    id: followLabel
                    text: "Follow the computer"
                    textFormat: Text.PlainText
                    font: Face.body
                    color: section.colors.inkDim

                    TapHandler {
                        onTapped: {
                            follow.toggle();
                            follow.toggled();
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
                color: section.colors.inkFaint
                wrapMode: Text.Wrap
            }
        }
    }
}

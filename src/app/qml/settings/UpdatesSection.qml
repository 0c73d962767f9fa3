import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// Updates: the version and the last check with a button to check now, what a check found (with
// a link to a newer version), and the switch for daily checks, the preference itself. Nothing
// installs by itself.
SectionColumn {
    id: section

    required property UpdatesSectionModel model
    required property Preferences preferences

    heading: "Updates"

    GroupCard {
        Item {
            Layout.fillWidth: true
            implicitHeight: status.implicitHeight + 26

            RowLayout {
                id: status
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 13
                anchors.bottomMargin: 13
                spacing: 14

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 3

                    Text {
                        text: section.model.versionLine
                        textFormat: Text.PlainText
                        font: Face.body
                        color: Theme.colors.ink
                    }
                    Text {
                        objectName: "lastChecked"
                        Layout.fillWidth: true
                        text: section.model.lastCheckedText
                        textFormat: Text.PlainText
                        font: Face.micro
                        color: Theme.colors.inkFaint
                        wrapMode: Text.Wrap
                    }
                    RowLayout {
                        visible: section.model.updateOutcome !== ""
                        Layout.fillWidth: true
                        spacing: 8

                        Text {
                            objectName: "updateOutcome"
                            Layout.fillWidth: true
                            text: section.model.updateOutcome
                            textFormat: Text.PlainText
                            font: Face.micro
                            color: section.model.updateAvailable ? Theme.colors.accent : Theme.colors.inkDim
                            wrapMode: Text.Wrap
                        }
                        LinkButton {
                            visible: section.model.updateAvailable
                            small: true
                            title: "Get it…"
                            onClicked: section.model.openDownloadPage()
                        }
                    }
                }
                PillButton {
                    objectName: "checkForUpdates"
                    Layout.leftMargin: 10 + parent.spacing  // a spacer of at least 10 between two gaps
                    title: "Check for Updates…"
                    enabled: section.model.canCheck
                    opacity: enabled ? Looks.pressOpacity(down, Motion.reduceMotion) : 0.5
                    onClicked: section.model.checkForUpdates()
                }
            }
        }
        RowDivider {}
        SettingRow {
            id: automaticChecksRow
            objectName: "automaticChecksRow"
            alignment: Qt.AlignTop
            title: "Check for updates automatically"
            detail: section.model.automaticChecksDetail

            DesignSwitch {
                objectName: "automaticChecksSwitch"
                Accessible.name: automaticChecksRow.title
                value: section.preferences.automaticallyChecksForUpdates
                onFlipped: on => section.preferences.automaticallyChecksForUpdates = on
            }
        }
    }
}

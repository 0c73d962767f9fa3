import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// On every filing: four switches, each the preference itself, and the shrink menu.
SectionColumn {
    id: section

    required property FilingSectionModel model
    required property Preferences preferences

    heading: "On every filing"

    GroupCard {
        SettingRow {
            id: openOnLandingRow
            objectName: "openOnLandingRow"
            alignment: Qt.AlignTop
            title: "Open the window when a file lands"
            detail: "Off, and Wendix just shows the count on its launcher icon and in the tray, and waits for you."

            DesignSwitch {
                objectName: "openOnLandingSwitch"
                Accessible.name: openOnLandingRow.title
                value: section.preferences.openWindowOnLanding
                onFlipped: on => section.preferences.openWindowOnLanding = on
            }
        }
        RowDivider {}
        SettingRow {
            id: renameRow
            objectName: "renameRow"
            alignment: Qt.AlignTop
            title: "Offer to rename on the way in"
            detail: "Adds a Rename action, with {date}, {folder} and {name} tokens."

            DesignSwitch {
                objectName: "renameSwitch"
                Accessible.name: renameRow.title
                value: section.preferences.renameEnabled
                onFlipped: on => section.preferences.renameEnabled = on
            }
        }
        RowDivider {}
        SettingRow {
            alignment: Qt.AlignTop
            title: "Shrink PDFs and images"
            detail: "Only the pictures inside get smaller, so text still searches and selects. A file already under the size is filed as it is."

            ShrinkMenu {
                objectName: "shrinkMenu"
                entries: section.model.shrinkEntries
                label: section.model.shrinkLabel
                onChosen: value => section.model.chooseShrink(value)
            }
        }
        RowDivider {}
        SettingRow {
            id: revealRow
            objectName: "revealRow"
            alignment: Qt.AlignTop
            title: "Show it in Files afterwards"
            detail: "Opens the folder you filed into, so you can see it landed."

            DesignSwitch {
                objectName: "revealSwitch"
                Accessible.name: revealRow.title
                value: section.preferences.revealAfterFiling
                onFlipped: on => section.preferences.revealAfterFiling = on
            }
        }
        RowDivider {}
        SettingRow {
            id: closeInboxWindowRow
            objectName: "closeInboxWindowRow"
            alignment: Qt.AlignTop
            title: "Close the drop folder's Files window after catching a file"
            detail: section.model.closeInboxWindowDetail

            DesignSwitch {
                objectName: "closeInboxWindowSwitch"
                Accessible.name: closeInboxWindowRow.title
                value: section.preferences.closeInboxWindow
                onFlipped: on => section.preferences.closeInboxWindow = on
            }
        }
    }
}

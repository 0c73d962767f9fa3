import QtQuick
import QtQuick.Layouts
import Quorvantel.Design

// On every filing: four switches and the shrink menu.
SectionColumn {
    id: section

    heading: "On every filing"

    GroupCard {
        colors: section.colors

        SettingRow {
            objectName: "openOnLandingRow"
            colors: section.colors
            title: "Open the window when a file lands"
            detail: "Off, and Wendix just badges the dock and the menu bar, and waits for you."
            checked: section.model.openOnLanding
            onToggled: on => section.model.setOpenOnLanding(on)
        }
        RowDivider { colors: section.colors }
        SettingRow {
            objectName: "renameRow"
            colors: section.colors
            title: "Offer to rename on the way in"
            detail: "Adds a Rename action, with {date}, {folder} and {name} tokens."
            checked: section.model.renameEnabled
            onToggled: on => section.model.setRenameEnabled(on)
        }
        RowDivider { colors: section.colors }
        DetailRow {
            colors: section.colors
            alignment: Qt.AlignTop
            title: "Shrink PDFs and images"
            detail: "Only the pictures inside get smaller, so text still searches and selects. A file already under the size is filed as it is."

            ShrinkMenu {
                objectName: "shrinkMenu"
                colors: section.colors
                entries: section.model.shrinkEntries
                value: section.model.shrinkValue
                label: section.model.shrinkLabel
                onChosen: value => section.model.chooseShrink(value)
            }
        }
        RowDivider { colors: section.colors }
        SettingRow {
            objectName: "revealRow"
            colors: section.colors
            title: "Show it in Files afterwards"
            detail: "Opens the folder you filed into, so you can see it landed."
            checked: section.model.revealAfterFiling
            onToggled: on => section.model.setRevealAfterFiling(on)
        }
        RowDivider { colors: section.colors }
        SettingRow {
            objectName: "closeInboxWindowRow"
            colors: section.colors
            title: "Close the drop folder's Files window after catching a file"
            detail: section.model.closeInboxWindowDetail
            checked: section.model.closeInboxWindow
            onToggled: on => section.model.setCloseInboxWindow(on)
        }
    }
}

import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The Settings screen: a title bar over one scrolling column of sections. The main window sets
// its two inputs; everything it shows and does comes from its SettingsScreenModel, which finds
// the application's update checker itself.
Item {
    id: screen

    required property AppServices services

    readonly property alias model: model
    // The height that shows every section without scrolling.
    readonly property real fullHeight: header.height + scroller.contentHeight

    SystemAppearance { id: system }

    SettingsScreenModel {
        id: model
        controller: screen.services.controller
        preferences: screen.services.preferences
        folderIndex: screen.services.folderIndex
        watching: screen.services.watching
        suggestions: screen.services.suggestions
        systemAppearance: system
    }

    Component.onCompleted: model.load()

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenHeader {
            id: header
            title: "Settings"
            subtitle: model.subtitle
        }

        Flickable {
            id: scroller
            objectName: "settingsScroller"
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: sections.implicitHeight + 30
            boundsBehavior: Flickable.StopAtBounds
            clip: true

            T.ScrollBar.vertical: ThinScrollBar { keepsShowing: true }

            ColumnLayout {
                id: sections
                x: 30
                width: scroller.width - 60
                spacing: 24

                AppearanceSection {
                    objectName: "appearanceSection"
                    model: model
                }
                RowLayout {
                    objectName: "filingAndWatching"
                    Layout.fillWidth: true
                    spacing: 20

                    FilingSection {
                        objectName: "filingSection"
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        model: model
                    }
                    WatchSection {
                        objectName: "watchSection"
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        model: model
                    }
                }
                FoldersSection {
                    objectName: "foldersSection"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 560
                    model: model
                }
                MenuBarSection {
                    objectName: "menuBarSection"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 560
                    model: model
                }
                UpdatesSection {
                    objectName: "updatesSection"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 560
                    model: model
                }
                StartFreshSection {
                    objectName: "startFreshSection"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 640
                    model: model
                }
                PrivacyNote {
                    objectName: "privacyNote"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 620
                    text: model.privacyNote
                }
            }
        }
    }

    ConfirmAlert {
        objectName: "forgetAlert"
        namePrefix: "forget"
        confirming: model.confirmingForget
        question: "Forget what Wendix learned?"
        message: "Its guesses about where your files go, and the folders you hid, are forgotten. Activity and every file stay exactly as they are."
        confirmTitle: "Forget"
        onConfirmed: model.confirmForget()
        onCancelled: model.cancelForget()
    }
    StartOverSheet {
        objectName: "startOverSheet"
        model: model
    }
}

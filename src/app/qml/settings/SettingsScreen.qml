import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Quorvantel
import Quorvantel.Design

// The Settings screen: a title bar over one scrolling column of sections. The main window hands
// it the application's services; each section shows and does what its own view model says (the
// switches that are a preference as they are bind the preferences directly).
Item {
    id: screen

    required property AppServices services

    // The height that shows every section without scrolling.
    readonly property real fullHeight: header.height + scroller.contentHeight

    AppearanceSectionModel {
        id: appearanceModel
        appearance: screen.services.appearance
    }
    FilingSectionModel {
        id: filingModel
        preferences: screen.services.preferences
    }
    WatchSectionModel {
        id: watchModel
        preferences: screen.services.preferences
        watching: screen.services.watching
    }
    FoldersSectionModel {
        id: foldersModel
        controller: screen.services.controller
        preferences: screen.services.preferences
        folderIndex: screen.services.folderIndex
        suggestions: screen.services.suggestions
    }
    UpdatesSectionModel {
        id: updatesModel
        updates: screen.services.updates
    }
    StartFreshModel {
        id: startFresh
        controller: screen.services.controller
    }
    PrivacyNoteModel {
        id: privacyModel
        controller: screen.services.controller
        preferences: screen.services.preferences
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenHeader {
            id: header
            title: "Settings"
            subtitle: updatesModel.versionLine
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
            FocusFollower { view: scroller }

            ColumnLayout {
                id: sections
                x: 30
                width: scroller.width - 60
                spacing: 24

                AppearanceSection {
                    objectName: "appearanceSection"
                    model: appearanceModel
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
                        model: filingModel
                        preferences: screen.services.preferences
                    }
                    WatchSection {
                        objectName: "watchSection"
                        Layout.alignment: Qt.AlignTop
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        model: watchModel
                    }
                }
                FoldersSection {
                    objectName: "foldersSection"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 560
                    model: foldersModel
                }
                MenuBarSection {
                    objectName: "menuBarSection"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 560
                    preferences: screen.services.preferences
                }
                UpdatesSection {
                    objectName: "updatesSection"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 560
                    model: updatesModel
                    preferences: screen.services.preferences
                }
                StartFreshSection {
                    objectName: "startFreshSection"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 640
                    model: startFresh
                }
                PrivacyNote {
                    objectName: "privacyNote"
                    Layout.fillWidth: true
                    Layout.maximumWidth: 620
                    text: privacyModel.text
                }
            }
        }
    }

    ConfirmAlert {
        objectName: "forgetAlert"
        namePrefix: "forget"
        confirming: startFresh.confirmingForget
        question: "Forget what Wendix learned?"
        message: "Its guesses about where your files go, and the folders you hid, are forgotten. Activity and every file stay exactly as they are."
        confirmTitle: "Forget"
        onConfirmed: startFresh.confirmForget()
        onCancelled: startFresh.cancelForget()
    }
    StartOverSheet {
        objectName: "startOverSheet"
        model: startFresh
    }
}

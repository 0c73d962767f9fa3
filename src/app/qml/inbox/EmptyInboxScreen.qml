import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The Inbox when nothing waits: that nothing does, a way to hand a file over, a warning with its
// remedy when downloads are not being caught, and the record card with the count of filings and
// the latest one that still stands.
Item {
    id: screen

    required property AppServices services

    readonly property alias model: model
    readonly property shownFiling last: model.last

    EmptyInboxModel {
        id: model
        // Kept between filings: it reads what it shows again each time it shows.
        shown: screen.visible
        watching: screen.services.watching
        filing: screen.services.filing
        folderIndex: screen.services.folderIndex
        captureQueue: screen.services.captureQueue
    }

    ScreenHeader {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 34  // the title sits level with the sidebar's wordmark
        title: "Inbox"
        subtitle: "everything is filed"
    }

    // A layout of its own, not one inside another: in a nested layout Qt 6.4 stops placing the
    // items again once the inner layout is left marked as changed, so a banner coming or going
    // was drawn over the mark or left a hole.
    ColumnLayout {
        objectName: "emptyInboxContent"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: 30
        anchors.rightMargin: 30
        anchors.bottomMargin: 30
        spacing: 0

        BrandMark {
            objectName: "emptyInboxMark"
            // A layout sizes its items from their implicit size.
            implicitHeight: 52
            color: Qt.rgba(Theme.colors.ink.r, Theme.colors.ink.g, Theme.colors.ink.b, 0.13)
        }
        Text {
            objectName: "nothingWaiting"
            Layout.topMargin: 22
            text: "Nothing waiting."
            textFormat: Text.PlainText
            font: Face.tracked(Face.system(34, Font.DemiBold), -0.8)
            color: Theme.colors.ink
        }
        Text {
            Layout.topMargin: 8
            Layout.preferredWidth: 440
            text: "Download anything and it turns up here, with the folder it belongs in already picked. Or hand it a file now, or drop one on this window."
            textFormat: Text.PlainText
            font: Face.system(14)
            color: Theme.colors.inkDim
            wrapMode: Text.Wrap
        }
        Row {
            Layout.topMargin: 26
            spacing: 9
            PillButton {
                objectName: "chooseFile"
                prominent: true
                title: "Choose a file…"
                onClicked: model.chooseFile()
            }
        }
        Banner {
            objectName: "watchBanner"
            Layout.topMargin: 28
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            visible: model.showsBanner
            tone: "amber"
            title: model.bannerTitle
            detail: model.bannerDetail
            actionLabel: model.bannerLink
            onActionClicked: model.runBannerAction()
        }

        Banner {
            objectName: "problemBanner"
            Layout.topMargin: 28
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            visible: model.problem !== ""
            tone: "red"
            title: model.problem
        }

        GlassCard {
            objectName: "statsCard"
            Layout.topMargin: 40
            Layout.fillWidth: true
            Layout.maximumWidth: 560
            Layout.preferredHeight: stats.implicitHeight + 36
            visible: model.showsCard
            radius: 16

            RowLayout {
                id: stats
                anchors.fill: parent
                anchors.leftMargin: 20
                anchors.rightMargin: 20
                anchors.topMargin: 18
                anchors.bottomMargin: 18
                spacing: 24

                ColumnLayout {
                    spacing: 12
                    CapsLabel {
                        caption: "So far"
                    }
                    ColumnLayout {
                        spacing: 3
                        Text {
                            objectName: "filedCount"
                            text: model.countText
                            textFormat: Text.PlainText
                            font: Face.tracked(Face.system(24, Font.DemiBold), -0.4)
                            color: Theme.colors.ink
                        }
                        Text {
                            text: "filed for you"
                            textFormat: Text.PlainText
                            font: Face.micro
                            color: Theme.colors.inkFaint
                        }
                    }
                }
                Rectangle {
                    visible: screen.last.present
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 44
                    color: Theme.colors.divider
                }
                ColumnLayout {
                    objectName: "lastFiling"
                    visible: screen.last.present
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: 4

                    RowLayout {
                        spacing: 8
                        FolderGlyph {
                            place: screen.last.place
                            size: 13
                            symbol: "folder.fill"
                            tint: Theme.colors.accent
                        }
                        Text {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            text: screen.last.folderName
                            textFormat: Text.PlainText
                            font: Face.system(14, Font.DemiBold)
                            color: Theme.colors.ink
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                        }
                    }
                    // The line as wide as its text (cut in the middle when the card is too
                    // narrow), with Undo right after it.
                    RowLayout {
                        spacing: 6
                        Text {
                            objectName: "lastLine"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            Layout.maximumWidth: Math.ceil(implicitWidth)
                            text: model.lastLine
                            textFormat: Text.PlainText
                            font: Face.micro
                            color: Theme.colors.inkFaint
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                        }
                        LinkButton {
                            objectName: "undoLast"
                            small: true
                            title: "Undo"
                            onClicked: model.undoLast()
                        }
                        Item {
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                        }
                    }
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 0
        }
    }
}

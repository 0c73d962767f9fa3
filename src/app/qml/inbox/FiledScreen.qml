import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The Inbox right after the last waiting document was filed: the summary under a check mark, the
// saving in large figures after a shrink, and the filing on a hero card with "Show in Files" and
// "Undo".
Item {
    id: screen

    required property AppServices services

    readonly property alias model: model
    readonly property shownFiling filing: model.event

    FiledScreenModel {
        id: model
        // Kept between filings: it reads what it shows again each time it shows.
        shown: screen.visible
        filing: screen.services.filing
        folderIndex: screen.services.folderIndex
        captureQueue: screen.services.captureQueue
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ScreenHeader {
            Layout.topMargin: 34  // the title sits level with the sidebar's wordmark
            title: "Filed"
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 30
            Layout.rightMargin: 30
            Layout.topMargin: 8
            Layout.bottomMargin: 30
            spacing: 20

            RowLayout {
                spacing: 9
                Symbol {
                    name: "checkmark.circle.fill"
                    size: 17
                    color: Theme.colors.green
                }
                Text {
                    objectName: "filedSummary"
                    text: model.summary
                    textFormat: Text.PlainText
                    font: Face.row
                    color: Theme.colors.green
                }
            }

            Row {
                objectName: "savingRow"
                visible: model.savingText !== ""
                spacing: 11

                Text {
                    id: figure
                    objectName: "savingFigure"
                    text: model.savingText
                    textFormat: Text.PlainText
                    font: Face.tracked(Face.system(60, Font.Bold), -2.4)
                    color: Theme.colors.ink
                }
                Text {
                    y: figure.baselineOffset - baselineOffset
                    text: "smaller"
                    textFormat: Text.PlainText
                    font: Face.system(24)
                    color: Theme.colors.inkDim
                }
            }

            HeroSurface {
                objectName: "destinationCard"
                visible: screen.filing.present
                Layout.fillWidth: true
                Layout.maximumWidth: 640
                Layout.preferredHeight: card.implicitHeight + 36
                radius: 20

                RowLayout {
                    id: card
                    anchors.fill: parent
                    anchors.leftMargin: 20
                    anchors.rightMargin: 20
                    anchors.topMargin: 18
                    anchors.bottomMargin: 18
                    spacing: 16

                    // The place's own icon in a white circle for a cloud place, else a folder.
                    Item {
                        id: placeIcon
                        readonly property cloudPlace place: screen.filing.place
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34

                        Rectangle {
                            anchors.fill: parent
                            visible: placeIcon.place.found
                            radius: width / 2
                            color: "white"
                            DriveIcon {
                                anchors.centerIn: parent
                                size: 20
                                path: placeIcon.place.path
                                kind: placeIcon.place.found ? placeIcon.place.kind : "local"
                            }
                        }
                        Symbol {
                            anchors.centerIn: parent
                            visible: !placeIcon.place.found
                            name: "folder.fill"
                            size: 20
                            color: "white"
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        spacing: 3

                        Text {
                            objectName: "filedName"
                            Layout.fillWidth: true
                            text: screen.filing.shownName
                            textFormat: Text.PlainText
                            font: Face.system(15, Font.DemiBold)
                            color: "white"
                            elide: Text.ElideMiddle
                            maximumLineCount: 1
                        }
                        Text {
                            objectName: "filedWhere"
                            Layout.fillWidth: true
                            text: screen.filing.destinationPath
                            textFormat: Text.PlainText
                            font: Face.body
                            color: Qt.rgba(1, 1, 1, 0.92)
                            elide: Text.ElideLeft
                            maximumLineCount: 1
                        }
                    }
                    HeroPill {
                        objectName: "showFiled"
                        title: "Show in Files"
                        onClicked: Reveal.file(screen.filing.movedToPath)
                    }
                    HeroPill {
                        objectName: "undoFiled"
                        title: "Undo"
                        onClicked: model.undo()
                    }
                }
            }

            Item {
                Layout.fillHeight: true
                Layout.minimumHeight: 0
            }
        }
    }
}

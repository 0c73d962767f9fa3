import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The document column: the current file as a stack of paper that opens it, its name (which
// doubles as the rename editor), its facts (size, a zip's entry count, the site it came from)
// and a button that shows it where it landed. The whole column has the file's menu. A new current
// file comes up from 12 pixels below, fading in.
Item {
    id: column

    required property InboxScreenModel model

    readonly property string path: column.model.currentPath

    implicitWidth: 300
    implicitHeight: content.implicitHeight

    // A new path comes up from below, except in the turn the column was settled in and while the
    // column is out of sight (it is settled when it shows again): a hidden column does not animate.
    onPathChanged: if (column.visible && !settling.running) arrival.restart()

    // Shown again in a view kept meanwhile: the document at rest, as in a column just made, also
    // when its path changes in the same turn (the view shows as the new file becomes current).
    function settle() {
        arrival.complete();
        settling.restart();
    }
    Timer {
        id: settling
        interval: 0
    }
    // Put away: its file's menu does not stay open over what shows instead, and an arrival still
    // under way ends at once rather than animating out of sight.
    function putAway() {
        fileMenu.close();
        arrival.complete();
    }

    ParallelAnimation {
        id: arrival
        NumberAnimation {
            target: content; property: "opacity"; from: 0; to: 1
            duration: 260; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve
        }
        NumberAnimation {
            target: content; property: "y"; from: 12; to: 0
            duration: 260; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve
        }
    }

    RevealFileMenu {
        id: fileMenu
        objectName: "documentMenu"
        path: column.path
    }

    ColumnLayout {
        id: content
        width: parent.width
        spacing: 18

        PressableButton {
            id: documentButton
            objectName: "documentButton"
            Layout.alignment: Qt.AlignHCenter
            pressScale: 0.99
            implicitWidth: stack.implicitWidth
            implicitHeight: stack.implicitHeight
            Accessible.name: "Open this document"
            onClicked: Reveal.open(column.path)

            contentItem: stack
            DocumentStack {
                id: stack
                thumbnails: column.model.thumbnails
                path: column.path
                revision: column.model.documentRevision
                queueDepth: column.model.queueDepth
                // 274 by 344 in the column's full 300; narrower in a narrow window.
                pageWidth: Math.max(174, column.width - 26)
                pageHeight: Math.round(pageWidth * 344 / 274)
            }
            DesignToolTip {
                text: "Open this document"
                visible: documentButton.hovered
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 9

            SubjectName {
                objectName: "subjectName"
                Layout.fillWidth: true
                subject: column.model.subject
            }
            Row {
                objectName: "facts"
                spacing: 6

                FactChip {
                    objectName: "sizeChip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: column.model.sizeText !== ""
                    text: column.model.sizeText
                }
                FactChip {
                    objectName: "writingChip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: column.model.writingText !== ""
                    text: column.model.writingText
                }
                FactChip {
                    objectName: "zipChip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: column.model.zipText !== ""
                    text: column.model.zipText
                }
                FactChip {
                    objectName: "sourceChip"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: column.model.sourceDomain !== ""
                    text: column.model.sourceDomain
                }
                ShowInFilesButton {
                    anchors.verticalCenter: parent.verticalCenter
                    help: "Show it where it landed"
                    size: 24
                    onClicked: Reveal.file(column.path)
                }
            }
        }
    }

    // Over the buttons, so that a secondary click anywhere opens the menu and reaches no button.
    SecondaryClickArea {
        onClicked: fileMenu.popupIfAny()
    }
}

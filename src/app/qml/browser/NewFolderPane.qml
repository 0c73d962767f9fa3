import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The naming mode of the Inbox: name a new folder (or a path of folders), choose where it goes,
// see where it will live, and create it, by default filing the document into it at once.
// "Browse instead" and a creation without filing report to the host. The rules and texts are the
// new-folder model's.
Item {
    id: pane

    required property AppServices services
    // The folder or place to start in (an id); "" for none.
    property string startIn

    // "Browse instead": browse from `parentID` ("" for none).
    signal browse(string parentID)
    // A folder was made without filing into it; `parentID` is where it was made.
    signal createdOnly(string parentID)

    NewFolderPaneModel {
        id: naming
        objectName: "newFolderPaneModel"
        filing: pane.services.filing
        folderIndex: pane.services.folderIndex
        suggestions: pane.services.suggestions
        captureQueue: pane.services.captureQueue
        onCreatedOnly: parentID => pane.createdOnly(parentID)
    }
    Component.onCompleted: {
        naming.start(pane.startIn);
        nameField.forceActiveFocus();
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        CapsLabel {
            caption: "Name it"
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            radius: 16
            color: Theme.colors.glass
            border.width: 1
            border.color: Theme.colors.accentSoftEdge

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 18
                anchors.rightMargin: 18
                spacing: 12

                Symbol {
                    name: "folder.fill"
                    size: 19
                    color: Theme.colors.accent
                }
                HintedInput {
                    id: nameField
                    objectName: "nameField"
                    Layout.fillWidth: true
                    font: Face.system(21, Font.DemiBold)
                    hint: "New folder"
                    text: naming.name
                    onTextEdited: naming.name = text
                    Keys.onReturnPressed: naming.create()
                    Keys.onEnterPressed: naming.create()
                }
            }
        }

        ColumnLayout {
            objectName: "nameChips"
            Layout.fillWidth: true
            visible: naming.suggestedNames.length > 0
            spacing: 9

            Text {
                text: "Or start from something in the document"
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.inkFaint
            }
            Flow {
                Layout.fillWidth: true
                spacing: 7

                Repeater {
                    model: naming.suggestedNames
                    // Each chip is told here, where the pane's model is in scope, whether its name
                    // is the folder's, and its choice is taken here.
                    onItemAdded: (index, item) => {
                        const chip = item as NameChip
                        chip.selected = Qt.binding(() => naming.name === chip.modelData)
                        chip.chosen.connect(name => naming.name = name)
                    }

                    delegate: NameChip {}
                }
            }
        }

        FolderParentPicker {
            Layout.fillWidth: true
            model: naming.picker
        }

        GlassCard {
            Layout.fillWidth: true
            implicitHeight: preview.implicitHeight + 32
            radius: 12

            Column {
                id: preview
                x: 16
                y: 16
                width: parent.width - 32
                spacing: 6

                CapsLabel {
                    caption: "It will live at"
                }
                Text {
                    objectName: "pathPreview"
                    width: parent.width
                    text: naming.pathPreview
                    textFormat: Text.PlainText
                    font: Face.body
                    color: Theme.colors.inkDim
                    wrapMode: Text.Wrap
                }
            }
        }

        Text {
            objectName: "problemLine"
            Layout.fillWidth: true
            visible: naming.problem !== ""
            text: naming.problem
            textFormat: Text.PlainText
            font: Face.label
            color: Theme.colors.amber
            wrapMode: Text.Wrap
        }

        PressableButton {
            id: fileToo
            objectName: "fileItTooBox"
            focusRadius: 4
            implicitWidth: boxRow.implicitWidth
            implicitHeight: boxRow.implicitHeight
            pressScale: 1
            Accessible.name: boxLabel.text
            Accessible.role: Accessible.CheckBox
            Accessible.checked: naming.fileItToo
            onClicked: naming.fileItToo = !naming.fileItToo
            background: null
            contentItem: boxRow
            Row {
                id: boxRow
                spacing: 8

                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    radius: 4
                    color: naming.fileItToo ? Theme.colors.accentFill : Theme.colors.well
                    border.width: naming.fileItToo ? 0 : 1
                    border.color: Theme.colors.glassEdge

                    Symbol {
                        anchors.centerIn: parent
                        visible: naming.fileItToo
                        name: "checkmark"
                        size: 11
                        color: Palettes.onLift
                    }
                }
                Text {
                    id: boxLabel
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Put this document in it straight away"
                    textFormat: Text.PlainText
                    font: Face.body
                    color: Theme.colors.inkDim
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }

        Item {
            Layout.fillWidth: true
            Layout.topMargin: 4
            implicitHeight: buttons.implicitHeight

            // The hairline that parts the buttons from the content above.
            Rectangle {
                y: -14
                width: parent.width
                height: 1
                color: Theme.colors.divider
            }
            RowLayout {
                id: buttons
                anchors.fill: parent
                spacing: 10

                PillButton {
                    objectName: "createButton"
                    title: naming.createTitle
                    prominent: true
                    enabled: naming.canCreate
                    opacity: enabled ? Looks.pressOpacity(down, Motion.reduceMotion) : 0.45
                    onClicked: naming.create()
                }
                PillButton {
                    objectName: "browseInsteadButton"
                    title: "Browse instead"
                    onClicked: pane.browse(naming.browseFrom())
                }
                Item {
                    Layout.fillWidth: true
                }
            }
        }
    }
}

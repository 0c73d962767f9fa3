import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The document's name under the stack, and its rename editor. The name is a button that opens
// the editor while renaming is possible; with a new name pending, a line tells what the file is
// called now and offers to put its name back. The editor is a well with the name's field and the
// file's ending, "Use this name", "Cancel" and a hint; Escape cancels.
Item {
    id: name

    required property SubjectNameModel subject

    implicitHeight: name.subject.editorShown ? editor.implicitHeight : display.implicitHeight
    // The faces' motion runs only in sight: out of sight a new file's name takes its height and
    // the faces their opacity at once, and the name is at rest when the view shows again.
    Behavior on implicitHeight {
        enabled: name.visible
        NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
    }

    ColumnLayout {
        id: display
        objectName: "nameDisplay"
        width: parent.width
        spacing: 9
        visible: !name.subject.editorShown
        opacity: name.subject.editorShown ? 0 : 1
        Behavior on opacity {
            enabled: name.visible
            NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }

        PressableButton {
            id: nameButton
            objectName: "nameButton"
            Layout.fillWidth: true
            pressScale: 0.97
            enabled: name.subject.canRename
            implicitHeight: label.implicitHeight
            Accessible.name: name.subject.shownName
            onClicked: name.subject.click()
            // Reached with Tab, Return opens the editor as Space does.
            Keys.onReturnPressed: name.subject.click()
            Keys.onEnterPressed: name.subject.click()

            // A disabled button does not hover; the tooltip shows the file's name then.
            HoverHandler { id: hover }

            contentItem: label
            ColumnLayout {
                id: label
                spacing: 5

                Text {
                    objectName: "shownName"
                    Layout.fillWidth: true
                    text: name.subject.shownName
                    textFormat: Text.PlainText
                    font: Face.tracked(Face.system(19, Font.DemiBold), -0.3)
                    color: Theme.colors.ink
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Row {
                    visible: name.subject.canRename
                    spacing: 5
                    opacity: hover.hovered ? 1 : 0
                    Behavior on opacity {
                        NumberAnimation { duration: 130; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
                    }
                    Symbol {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "pencil"
                        size: 9.5
                        color: Theme.colors.accent
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "Click to rename"
                        textFormat: Text.PlainText
                        font: Face.micro
                        color: Theme.colors.accent
                    }
                }
            }
            DesignToolTip {
                text: name.subject.tooltip
                visible: hover.hovered
            }
        }
        RowLayout {
            objectName: "pendingRow"
            Layout.fillWidth: true
            visible: name.subject.pendingLine !== ""
            spacing: 10

            Text {
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                text: name.subject.pendingLine
                textFormat: Text.PlainText
                font: Face.micro
                color: Theme.colors.inkFaint
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            LinkButton {
                objectName: "putNameBack"
                small: true
                title: "Put it back"
                onClicked: name.subject.putBack()
            }
        }
    }

    ColumnLayout {
        id: editor
        objectName: "renameEditor"
        width: parent.width
        spacing: 9
        visible: name.subject.editorShown
        opacity: name.subject.editorShown ? 1 : 0
        Behavior on opacity {
            enabled: name.visible
            NumberAnimation { duration: 200; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }
        Keys.onEscapePressed: name.subject.cancel()

        WellField {
            Layout.fillWidth: true
            Layout.preferredHeight: 40
            radius: 9

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 2

                HintedInput {
                    id: field
                    objectName: "renameField"
                    Layout.fillWidth: true
                    font: Face.system(16, Font.DemiBold)
                    hint: "Name this document"
                    text: name.subject.draft
                    onTextEdited: name.subject.draft = text
                    Keys.onReturnPressed: name.subject.commit()
                    Keys.onEnterPressed: name.subject.commit()
                    Keys.onEscapePressed: name.subject.cancel()

                    Connections {
                        target: name.subject
                        function onFocusEditor() {
                            field.forceActiveFocus()
                            field.selectAll()
                        }
                    }
                }
                Text {
                    visible: name.subject.suffix !== ""
                    text: name.subject.suffix
                    textFormat: Text.PlainText
                    font: Face.system(16)
                    color: Theme.colors.inkFaint
                }
            }
        }
        Row {
            spacing: 10
            PillButton {
                objectName: "useThisName"
                prominent: true
                title: "Use this name"
                onClicked: name.subject.commit()
            }
            LinkButton {
                objectName: "cancelRename"
                anchors.verticalCenter: parent.verticalCenter
                small: true
                title: "Cancel"
                onClicked: name.subject.cancel()
            }
        }
        Text {
            Layout.fillWidth: true
            text: name.subject.hint
            textFormat: Text.PlainText
            font: Face.micro
            color: Theme.colors.inkFaint
            wrapMode: Text.Wrap
        }
    }
}

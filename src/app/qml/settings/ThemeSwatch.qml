import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as Effects
import Quorvantel.Design

// One appearance card: a small preview drawn in that appearance's own ground colours, the mark
// (a check while chosen), the name and its caption, as a row of the model's themeCards gives
// them.
PressableButton {
    id: swatch

    property string option: "dusk"
    property string name: "Dusk"
    property bool selected: false
    property string caption
    property bool captionAccent: false

    readonly property var own: Palettes.of(option)

    implicitWidth: 186
    focusRadius: 16
    implicitHeight: content.implicitHeight + 24
    Accessible.name: name
    Accessible.checked: selected

    background: Rectangle {
        radius: 16
        color: swatch.selected ? Theme.colors.accentSoft
                               : (swatch.hovered ? Looks.scaledOpacity(Theme.colors.glass, 1.6)
                                                 : Theme.colors.glass)
        border.width: swatch.selected ? 1.5 : 1
        border.color: swatch.selected ? Theme.colors.accent : Theme.colors.glassEdge

        Behavior on color {
            ColorAnimation { duration: Motion.hoverDuration; easing.type: Easing.Bezier; easing.bezierCurve: Motion.curve }
        }
    }

    contentItem: content2
    Item {
        id: content2
        ColumnLayout {
            id: content
            x: 12
            y: 12
            width: swatch.width - 24
            spacing: 9

            // The preview: a page and a bar on the appearance's own ground.
            Item {
                Layout.fillWidth: true
                implicitHeight: 74

                Rectangle {
                    id: groundShape
                    anchors.fill: parent
                    radius: 9
                    visible: false
                }
                Effects.LinearGradient {
                    anchors.fill: parent
                    source: groundShape
                    start: Qt.point(0, 0)
                    end: Qt.point(width, height)
                    gradient: Gradient {
                        GradientStop { position: 0; color: swatch.own.groundTop }
                        GradientStop { position: 0.5; color: swatch.own.groundMid }
                        GradientStop { position: 1; color: swatch.own.groundBottom }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 9
                    color: "transparent"
                    border.width: 1
                    border.color: swatch.own.glassEdge
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: 9
                    spacing: 6

                    Rectangle {
                        Layout.alignment: Qt.AlignBottom
                        implicitWidth: 34
                        implicitHeight: 44
                        radius: 3
                        color: "#FBF8F2"
                    }
                    Item {
                        Layout.alignment: Qt.AlignBottom
                        Layout.fillWidth: true
                        implicitHeight: 26

                        Rectangle {
                            id: barShape
                            anchors.fill: parent
                            radius: 5
                            visible: false
                        }
                        Effects.LinearGradient {
                            anchors.fill: parent
                            source: barShape
                            start: Qt.point(0, 0)
                            end: Qt.point(width, height)
                            gradient: Gradient {
                                GradientStop { position: Palettes.heroGradient.position(0); color: Palettes.heroGradient.color(0) }
                                GradientStop { position: Palettes.heroGradient.position(1); color: Palettes.heroGradient.color(1) }
                                GradientStop { position: Palettes.heroGradient.position(2); color: Palettes.heroGradient.color(2) }
                            }
                        }
                    }
                }
            }

            RowLayout {
                spacing: 7

                Rectangle {
                    implicitWidth: 15
                    implicitHeight: 15
                    radius: 7.5
                    color: swatch.selected ? Theme.colors.accent : "transparent"
                    border.width: swatch.selected ? 0 : 1.5
                    border.color: Theme.colors.glassEdge

                    Symbol {
                        anchors.centerIn: parent
                        visible: swatch.selected
                        name: "checkmark"
                        size: 8
                        color: Palettes.onLift
                    }
                }
                Text {
                    text: swatch.name
                    textFormat: Text.PlainText
                    font: Face.system(13, swatch.selected ? Font.DemiBold : Font.Normal)
                    color: swatch.selected ? Theme.colors.ink : Theme.colors.inkDim
                }
                Text {
                    objectName: "caption"
                    visible: text !== ""
                    text: swatch.caption
                    textFormat: Text.PlainText
                    font: Face.micro
                    color: swatch.captionAccent ? Theme.colors.accent : Theme.colors.inkFaint
                }
            }
        }
    }
}

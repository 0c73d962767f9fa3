import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The content of the onboarding window: what the program needs to read the user's folders, the
// steps to allow it, what it reads, and the footer that ends onboarding. It turns to its granted
// state by itself once access is seen (at once where nothing stands in the way).
Item {
    id: view

    required property AppServices services

    implicitWidth: 720
    implicitHeight: 560

    // Return presses the prominent button ("Start" once access is seen), whatever has the focus
    // below.
    focus: true
    Keys.onReturnPressed: onboarding.pressDefault()
    Keys.onEnterPressed: onboarding.pressDefault()

    OnboardingModel {
        id: onboarding
        objectName: "onboardingModel"
        controller: view.services.controller
    }

    WindowGround {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        ColumnLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 48
            Layout.rightMargin: 48
            Layout.topMargin: 58
            spacing: 14

            Text {
                text: Looks.caps(onboarding.caption)
                textFormat: Text.PlainText
                font: Face.tracked(Face.caps, 1.4)
                color: Theme.colors.inkFaint
            }
            CrossFadeText {
                objectName: "headline"
                Layout.fillWidth: true
                text: onboarding.headline
                font: Face.tracked(Face.system(30, Font.DemiBold), -0.9)
                color: Theme.colors.ink
            }
            Text {
                Layout.fillWidth: true
                text: onboarding.explanation
                textFormat: Text.PlainText
                font: Face.system(14)
                color: Theme.colors.inkDim
                wrapMode: Text.Wrap
            }
            GroupCard {
                Layout.topMargin: 6

                Repeater {
                    model: onboarding.steps

                    ColumnLayout {
                        id: stepEntry
                        required property int index
                        required property int number
                        required property string title
                        required property string detail
                        required property bool done

                        Layout.fillWidth: true
                        spacing: 0

                        RowDivider {
                            visible: stepEntry.index > 0
                        }
                        OnboardingStep {
                            objectName: "step-" + stepEntry.number
                            number: stepEntry.number
                            title: stepEntry.title
                            detail: stepEntry.detail
                            done: stepEntry.done
                        }
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 4
                spacing: 8

                Symbol {
                    Layout.alignment: Qt.AlignTop
                    Layout.topMargin: 1
                    name: "lock"
                    size: 11
                    color: Theme.colors.inkFaint
                }
                Text {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    text: onboarding.privacyLine
                    textFormat: Text.PlainText
                    font: Face.label
                    color: Theme.colors.inkFaint
                    wrapMode: Text.Wrap
                }
            }
        }

        Item {
            Layout.fillHeight: true
            Layout.minimumHeight: 20
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 48
            Layout.rightMargin: 48
            Layout.bottomMargin: 30
            spacing: 16

            Item { Layout.fillWidth: true }

            PillButton {
                objectName: "startButton"
                visible: onboarding.granted
                prominent: true
                title: onboarding.startTitle
                onClicked: onboarding.start()
            }
            PillButton {
                objectName: "downloadsButton"
                visible: !onboarding.granted
                enabled: !onboarding.asking
                opacity: enabled ? Looks.pressOpacity(down, Motion.reduceMotion) : 0.5
                title: onboarding.downloadsTitle
                onClicked: onboarding.justDownloads()
            }
            PillButton {
                objectName: "settingsButton"
                visible: !onboarding.granted
                prominent: true
                title: onboarding.settingsTitle
                onClicked: onboarding.openSettings()
            }
        }
    }
}

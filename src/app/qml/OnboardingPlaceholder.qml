import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The onboarding window's content until the onboarding view exists: a welcome and one button
// that adds the starting places and finishes onboarding.
Item {
    id: placeholder

    required property QtObject controller
    property var colors: Palettes.dusk

    WindowGround {
        anchors.fill: parent
        colors: placeholder.colors
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 120, 460)
        spacing: 14

        BrandMark {
            Layout.alignment: Qt.AlignHCenter
            Layout.bottomMargin: 8
            implicitHeight: 56
            color: placeholder.colors.ink
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Sections.onboardingTitle
            textFormat: Text.PlainText
            font: Face.title
            color: placeholder.colors.ink
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Sections.onboardingDetail
            textFormat: Text.PlainText
            font: Face.body
            color: placeholder.colors.inkDim
            wrapMode: Text.Wrap
            lineHeight: 1.15
        }
        PillButton {
            objectName: "startButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 14
            colors: placeholder.colors
            prominent: true
            title: Sections.onboardingStart
            onClicked: {
                placeholder.controller.seedStartingPlaces()
                placeholder.controller.finishOnboarding()
            }
        }
    }
}

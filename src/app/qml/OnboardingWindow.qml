import QtQuick
import QtQuick.Window
import Quorvantel
import Quorvantel.Design

// The onboarding window: the onboarding view in the live palette (the Appearance's, as the main
// window's). The shell makes it, centres it and keeps its size fixed.
Window {
    id: window
    objectName: "onboardingWindow"

    required property AppServices services
    Theme.colors: window.services.appearance.colors

    title: "Welcome to Wendix"
    width: 720
    height: 560
    color: Theme.colors.groundMid

    OnboardingView {
        objectName: "onboardingView"
        anchors.fill: parent
        services: window.services
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The main window's content: the sidebar beside the selected section's screen, on the window's
// ground, in the live palette. Files and document data dropped anywhere on it are queued.
//
// Every screen is made afresh at each change of section with `services` (the application's
// services, which it hands on to its view models); it and the sidebar inherit the live palette
// (the Appearance's) through `Theme.colors`. See Sections for where a section's screen lives.
Item {
    id: view

    required property AppServices services
    Theme.colors: view.services.appearance.colors
    // The live palette's ground, for the window around the view.
    readonly property color groundColor: Theme.colors.groundMid

    implicitWidth: 940
    implicitHeight: 620

    MainWindowModel {
        id: model
        captureQueue: view.services.captureQueue
    }

    WindowGround {
        anchors.fill: parent
    }

    // A click aimed at the screen that went does not act on the one that came.
    ScreenContent {
        shows: model.section
    }

    DropArea {
        anchors.fill: parent
        onEntered: drag => drag.accept(Qt.CopyAction)
        onDropped: drop => {
            model.drop(drop.urls, drop.formats, format => drop.getDataAsArrayBuffer(format))
            drop.accept(Qt.CopyAction)
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Sidebar {
            objectName: "sidebar"
            Layout.fillHeight: true
            Layout.preferredWidth: implicitWidth
            services: view.services
            section: model.section
            onSectionPicked: picked => model.section = picked
        }

        Loader {
            id: screen
            objectName: "screen"
            Layout.fillWidth: true
            Layout.fillHeight: true

            function show() {
                setSource(model.screenUrl, { services: view.services })
                fadeIn.restart()
            }

            Component.onCompleted: show()

            Connections {
                target: model
                function onSectionChanged() { screen.show() }
            }
            NumberAnimation {
                id: fadeIn
                target: screen
                property: "opacity"
                from: 0
                to: 1
                duration: WindowMotion.sectionDuration
                easing.type: Easing.Bezier
                easing.bezierCurve: WindowMotion.sectionCurve
            }
        }
    }
}

import QtQuick
import QtQuick.Layouts
import Quorvantel
import Quorvantel.Design

// The main window's content: the sidebar beside the selected section's screen, on the window's
// ground, in the live palette. Files and document data dropped anywhere on it are queued.
//
// Every screen is made afresh at each change of section with `controller` (the AppController)
// and `colors` (the live palette, kept current while the screen shows); see Sections for where a
// section's screen lives.
Item {
    id: view

    required property AppController controller
    readonly property var colors: model.colors

    implicitWidth: 940
    implicitHeight: 620

    SystemAppearance { id: system }

    MainWindowModel {
        id: model
        controller: view.controller
        systemIsDark: system.isDark
    }

    WindowGround {
        anchors.fill: parent
        colors: view.colors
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
            controller: view.controller
            colors: view.colors
            section: model.section
            onSectionPicked: picked => model.section = picked
        }

        Loader {
            id: screen
            objectName: "screen"
            Layout.fillWidth: true
            Layout.fillHeight: true

            function show() {
                const properties = model.screenProperties
                properties.colors = view.colors
                setSource(model.screenUrl, properties)
                fadeIn.restart()
            }

            Component.onCompleted: show()

            Connections {
                target: model
                function onSectionChanged() { screen.show() }
            }
            Binding {
                target: screen.item
                when: screen.item !== null
                property: "colors"
                value: view.colors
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

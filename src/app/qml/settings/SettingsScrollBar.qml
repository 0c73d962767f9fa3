import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// The thin scroll indicator of the settings column: shown while the column can scroll, brighter
// while hovered or dragged.
T.ScrollBar {
    id: bar

    property var colors: Palettes.dusk

    orientation: Qt.Vertical
    policy: T.ScrollBar.AsNeeded
    minimumSize: 0.08
    padding: 3
    implicitWidth: 12
    visible: size < 1

    contentItem: Rectangle {
        implicitWidth: 6
        radius: width / 2
        color: bar.colors.inkFaint
        opacity: bar.pressed || bar.hovered ? 0.8 : 0.45
    }
}

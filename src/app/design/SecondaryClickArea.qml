import QtQuick

// Fills its parent and takes the secondary button for itself: a secondary click anywhere on the
// parent is this area's `clicked` (which opens the parent's menu) and never reaches a button under
// it (in Qt 6.4 a button that a secondary-click handler sits on takes the click as a click too).
// Left clicks and hover pass through to what lies under it. Declared last in its parent, so that
// it lies over the parent's other children.
MouseArea {
    anchors.fill: parent
    acceptedButtons: Qt.RightButton
}

import QtQuick
import Qt5Compat.GraphicalEffects
import Quorvantel
import Quorvantel.Design

// The document waiting to be filed as a sheet of paper: the front page shows the file's
// thumbnail (its type icon until one exists, or when none can be made), with one blank page
// fanned out behind it when two files wait and two when three or more do. The frame is 26 larger
// than a page each way, which the farther back page fills exactly.
Item {
    id: stack

    // What makes the front page's thumbnail; none: the type icon only.
    property Thumbnails thumbnails
    property string path
    // Changed when the file at `path` was written over: its thumbnail is made again.
    property int revision
    property int queueDepth: 1
    property real pageWidth: 274
    property real pageHeight: 344

    implicitWidth: pageWidth + 26
    implicitHeight: pageHeight + 26

    // The back pages, the farther first.
    BackPage {
        depth: 2
        queueDepth: stack.queueDepth
        width: stack.pageWidth
        height: stack.pageHeight
    }
    BackPage {
        depth: 1
        queueDepth: stack.queueDepth
        width: stack.pageWidth
        height: stack.pageHeight
    }

    // The front page's two shadows, a wide soft one and a close one.
    DropShadow {
        anchors.fill: page
        source: page
        radius: 26
        samples: 53
        verticalOffset: 14
        color: Qt.rgba(0, 0, 0, Theme.colors.isDark ? 0.72 : 0.18)
        transparentBorder: true
    }
    DropShadow {
        anchors.fill: page
        source: page
        radius: 5
        samples: 11
        verticalOffset: 2
        color: Qt.rgba(0, 0, 0, Theme.colors.isDark ? 0.4 : 0.08)
        transparentBorder: true
    }

    Item {
        id: page
        objectName: "frontPage"
        width: stack.pageWidth
        height: stack.pageHeight

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: "#FBF8F2"
        }
        // Covers the whole page; what overhangs it is left out.
        DocumentThumbnail {
            id: thumbnail
            objectName: "thumbnail"
            anchors.fill: parent
            thumbnails: stack.thumbnails
            path: stack.path
            revision: stack.revision
            requestSize: Qt.size(stack.pageWidth, stack.pageHeight)
            radius: 10
        }
        FileTypeIcon {
            anchors.centerIn: parent
            visible: !thumbnail.hasImage
            path: stack.path
            size: 72
            opacity: 0.5
        }
        // The edge: only the upper rim catches the light.
        Item {
            anchors.fill: parent
            layer.enabled: true
            // The effect is as large as the layer, which fills the page.
            layer.effect: OpacityMask {
                id: rim
                maskSource: Rectangle {
                    width: rim.width
                    height: rim.height
                    gradient: Gradient {
                        GradientStop { position: 0; color: "white" }
                        GradientStop { position: 1; color: "transparent" }
                    }
                }
            }
            Rectangle {
                anchors.fill: parent
                radius: 10
                color: "transparent"
                border.width: 1
                border.color: Qt.rgba(1, 1, 1, 0.9)
            }
        }
    }
}

import QtQuick
import Quorvantel.Design

// The product mark at `height`, in `color`, in a frame 771/905 as wide as it is high; the
// fallback symbol in the same frame and colour when the mark's image is missing.
Item {
    id: mark

    property color color: "white"

    implicitHeight: 19
    implicitWidth: height * Icons.brandAspect
    width: implicitWidth
    height: implicitHeight

    Image {
        anchors.fill: parent
        visible: Icons.hasBrandMark
        source: Icons.hasBrandMark ? Icons.brandMark(mark.color) : ""
        sourceSize.width: Math.ceil(width * Screen.devicePixelRatio)
        sourceSize.height: Math.ceil(height * Screen.devicePixelRatio)
        fillMode: Image.PreserveAspectFit
        smooth: true
    }
    Symbol {
        anchors.centerIn: parent
        visible: !Icons.hasBrandMark
        name: Icons.brandFallbackSymbol
        size: Math.min(mark.width, mark.height)
        color: mark.color
    }
}

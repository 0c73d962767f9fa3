import QtQuick
import Quorvantel.Design

// One symbol of the icon table, tinted in `color`, drawn in a square of `size` pixels (the size
// of the font the symbol stands beside).
Image {
    property string name
    property color color: "black"
    property real size: 13

    width: size
    height: size
    sourceSize.width: Math.ceil(size)
    sourceSize.height: Math.ceil(size)
    fillMode: Image.PreserveAspectFit
    smooth: true
    source: name === "" ? "" : Icons.symbol(name, color)
}

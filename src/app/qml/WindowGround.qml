import QtQuick
import QtQuick.Shapes
import Quorvantel
import Quorvantel.Design

// The window's ground: the palette's three ground colours from the top-left to the bottom-right
// corner. A change of palette fades over the appearance change's time and curve.
Shape {
    id: ground

    property color topColor: Theme.colors.groundTop
    property color midColor: Theme.colors.groundMid
    property color bottomColor: Theme.colors.groundBottom

    Behavior on topColor { ColorAnimation { duration: WindowMotion.appearanceDuration; easing.type: Easing.Bezier; easing.bezierCurve: WindowMotion.appearanceCurve } }
    Behavior on midColor { ColorAnimation { duration: WindowMotion.appearanceDuration; easing.type: Easing.Bezier; easing.bezierCurve: WindowMotion.appearanceCurve } }
    Behavior on bottomColor { ColorAnimation { duration: WindowMotion.appearanceDuration; easing.type: Easing.Bezier; easing.bezierCurve: WindowMotion.appearanceCurve } }

    ShapePath {
        strokeWidth: -1
        strokeColor: "transparent"
        fillGradient: LinearGradient {
            x1: 0; y1: 0
            x2: ground.width; y2: ground.height
            GradientStop { position: 0; color: ground.topColor }
            GradientStop { position: 0.5; color: ground.midColor }
            GradientStop { position: 1; color: ground.bottomColor }
        }
        startX: 0; startY: 0
        PathLine { x: ground.width; y: 0 }
        PathLine { x: ground.width; y: ground.height }
        PathLine { x: 0; y: ground.height }
        PathLine { x: 0; y: 0 }
    }
}

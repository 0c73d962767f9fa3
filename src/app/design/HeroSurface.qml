import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects
import Quorvantel.Design

// The large gradient card: the hero gradient from the top-left to the bottom-right corner, a
// 1-pixel white rim that is brightest along the top and fades out downwards, a coloured glow and
// a dark shadow (both stronger on dark palettes). The top corners are rounded by `radius`; the
// bottom ones too unless `squareBottom`. Content declared inside sits on top.
Item {
    id: hero

    property real radius: 16
    property bool squareBottom: false
    default property alias content: holder.data

    readonly property real bottomRadius: squareBottom ? 0 : radius
    readonly property var look: Looks.hero(Theme.colors)

    // The two shadows: blurred rounded rectangles under the card, offset downwards.
    Effects.RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 10
        anchors.bottomMargin: -10
        glowRadius: hero.look.glowBlur * 0.6
        spread: 0.1
        cornerRadius: hero.radius + glowRadius
        color: hero.look.glow
    }
    Effects.RectangularGlow {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        glowRadius: 5 * 0.6
        spread: 0.1
        cornerRadius: hero.radius + glowRadius
        color: hero.look.shadow
    }

    Shape {
        id: surface
        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: surface.width; y2: surface.height
                GradientStop { position: Palettes.heroGradient.position(0); color: Palettes.heroGradient.color(0) }
                GradientStop { position: Palettes.heroGradient.position(1); color: Palettes.heroGradient.color(1) }
                GradientStop { position: Palettes.heroGradient.position(2); color: Palettes.heroGradient.color(2) }
            }
            PathSvg { path: hero.outline(0) }
        }
    }

    // The rim, masked so that it fades from the top edge to nothing at the bottom.
    Item {
        id: rimMask
        anchors.fill: parent
        visible: false
        Rectangle {
            anchors.fill: parent
            gradient: Gradient {
                GradientStop { position: 0; color: "white" }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
    Shape {
        id: rim
        anchors.fill: parent
        visible: false
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: Qt.rgba(1, 1, 1, 0.34)
            strokeWidth: 1
            fillColor: "transparent"
            PathSvg { path: hero.outline(0.5) }
        }
    }
    Effects.OpacityMask {
        anchors.fill: parent
        source: rim
        maskSource: rimMask
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    // The outline as an SVG path, inset by `inset` pixels so that a stroke lies inside the edge.
    function outline(inset) {
        const w = width - inset, h = height - inset, i = inset;
        const r = Math.max(0, Math.min(radius, width / 2, height / 2) - inset);
        const b = Math.max(0, Math.min(bottomRadius, width / 2, height / 2) - inset);
        return "M " + (i + r) + " " + i
             + " L " + (w - r) + " " + i
             + " A " + r + " " + r + " 0 0 1 " + w + " " + (i + r)
             + " L " + w + " " + (h - b)
             + " A " + b + " " + b + " 0 0 1 " + (w - b) + " " + h
             + " L " + (i + b) + " " + h
             + " A " + b + " " + b + " 0 0 1 " + i + " " + (h - b)
             + " L " + i + " " + (i + r)
             + " A " + r + " " + r + " 0 0 1 " + (i + r) + " " + i + " Z";
    }
}

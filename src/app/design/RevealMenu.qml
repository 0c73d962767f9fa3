import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

// The look shared by the reveal context menus: an opaque panel in the palette's ground colour
// with a glass-edge border. Items are RevealMenuItem.
T.Menu {
    id: menu

    padding: 5
    implicitWidth: Math.max(160, contentItem.implicitWidth + leftPadding + rightPadding)
    implicitHeight: contentItem.implicitHeight + topPadding + bottomPadding

    delegate: RevealMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: {
            let widest = 0;
            for (let i = 0; i < count; ++i) {
                const item = itemAtIndex(i);
                if (item) widest = Math.max(widest, item.implicitWidth);
            }
            return widest;
        }
        model: menu.contentModel
        interactive: false
        clip: true
    }
    background: Rectangle {
        radius: 8
        color: Looks.popupFill(Theme.colors)
        border.width: 1
        border.color: Theme.colors.glassEdge
    }
}

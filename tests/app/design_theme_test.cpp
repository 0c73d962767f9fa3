// The palette inherited down the tree of items (Theme.colors): children, delegates, loaded items,
// popups shown in the window's overlay, items that move, and the dusk fallback.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <QSet>

#include <functional>
#include <memory>

#include "app/DesignTestApp.h"
#include "app/QtMessages.h"
#include "design/DesignModule.h"
#include "design/Palette.h"

namespace qv {
namespace {

// Builds small QML scenes from strings and reads the "ink" property of their items, a binding on
// Theme.colors.ink, to learn which palette reached each one. The fixture prepares an engine, turns
// a string into an object and finds items by objectName; expected colours come from the C++
// Palette functions. Most tests share this window, whose root starts light and holds one corner
// fixed to dark.
constexpr const char* themedWindow = R"(
import QtQuick
import QtQuick.Templates as T
import Quorvantel.Design

Window {
    property string appearance: "light"
    Theme.colors: Palettes.of(appearance)
    width: 200
    height: 200
    visible: true

    Item {
        objectName: "child"
        property color ink: Theme.colors.ink
        Item { objectName: "grandchild"; property color ink: Theme.colors.ink }
    }
    Item {
        objectName: "darkCorner"
        Theme.colors: Palettes.dark
        Item { objectName: "underDark"; property color ink: Theme.colors.ink }
        T.Popup {
            objectName: "popup"
            contentItem: Item { objectName: "inPopup"; property color ink: Theme.colors.ink }
        }
    }
    Column {
        Repeater {
            model: 2
            Item { objectName: "delegate"; property color ink: Theme.colors.ink }
        }
    }
    Loader {
        sourceComponent: Item { objectName: "loaded"; property color ink: Theme.colors.ink }
    }
}
)";

// Each test gets its own engine. Objects from make() are locals of the test body, so they are
// destroyed before the engine they depend on.
class ThemeTest : public ::testing::Test {
protected:
    // The order matters: the application must exist before the engine, and the module must be
    // registered before a scene that imports it is compiled.
    void SetUp() override {
        TestSupport::ensureGuiApplication();
        engine = std::make_unique<QQmlEngine>();
        registerDesignModule(*engine);
    }

    // The object made from `qml`; null (with the errors in the failure) when it cannot be made.
    std::unique_ptr<QObject> make(const char* qml) {
        QQmlComponent component(engine.get());
        // The text is compiled from memory; the URL only serves as the base for relative addresses
        // and as the name in error messages.
        component.setData(qml, QUrl::fromLocalFile(QStringLiteral("/themed/Themed.qml")));
        std::unique_ptr<QObject> made(component.create());
        // EXPECT records the failure but carries on, so callers still have to check for null.
        EXPECT_NE(made, nullptr) << component.errorString().toStdString();
        return made;
    }

    // Every object named `name` below `root`, through QObject children and drawn child items
    // (a Repeater's items are not QObject children of anything it shows).
    static QList<QObject*> named(QObject* root, const QString& name) {
        QList<QObject*> found;
        // An item declared inside another is usually both its QObject child and its child item;
        // the set keeps it from being listed twice.
        QSet<QObject*> seen;
        const std::function<void(QObject*)> visit = [&](QObject* object) {
            if (seen.contains(object)) return;
            seen.insert(object);
            if (object->objectName() == name) found.append(object);
            for (QObject* child : object->children()) visit(child);
            if (auto* item = qobject_cast<QQuickItem*>(object)) {
                for (QQuickItem* child : item->childItems()) visit(child);
            }
            // A window is not an item itself: its drawn items hang below contentItem.
            if (auto* window = qobject_cast<QQuickWindow*>(object)) visit(window->contentItem());
        };
        visit(root);
        return found;
    }

    // Takes the first match in walk order. A missing name records a failure and gives an invalid
    // colour, which equals no palette colour, instead of dereferencing null.
    static QColor inkOf(QObject* root, const char* name) {
        const QList<QObject*> all = named(root, QString::fromLatin1(name));
        QObject* item = all.isEmpty() ? nullptr : all.constFirst();
        EXPECT_NE(item, nullptr) << name;
        return item != nullptr ? item->property("ink").value<QColor>() : QColor();
    }

    std::unique_ptr<QQmlEngine> engine;
};

TEST_F(ThemeTest, ItemsReadThePaletteSetAboveThemAndFollowItsChanges) {
    const TestSupport::QtMessages messages;
    const std::unique_ptr<QObject> window = make(themedWindow);
    ASSERT_NE(window, nullptr);
    const QColor light = Palette::light().ink;
    for (const char* name : {"child", "grandchild", "loaded"}) EXPECT_EQ(inkOf(window.get(), name), light) << name;
    const QList<QObject*> delegates = named(window.get(), QStringLiteral("delegate"));
    // Matches the Repeater's model of 2; with an empty list the loops over delegates would pass
    // without checking anything.
    ASSERT_EQ(delegates.size(), 2);
    for (QObject* delegate : delegates) EXPECT_EQ(delegate->property("ink").value<QColor>(), light);
    // A palette set lower down wins below it.
    EXPECT_EQ(inkOf(window.get(), "underDark"), Palette::dark().ink);

    // Reruns the root's Palettes.of(appearance) binding. No event loop runs before the checks, so
    // the new colours must arrive at once, in the same delegate objects found earlier.
    window->setProperty("appearance", QStringLiteral("dusk"));
    for (const char* name : {"child", "grandchild", "loaded"}) {
        EXPECT_EQ(inkOf(window.get(), name), Palette::dusk().ink) << name;
    }
    for (QObject* delegate : delegates) {
        EXPECT_EQ(delegate->property("ink").value<QColor>(), Palette::dusk().ink);
    }
    // The corner's own palette must survive a change at the root.
    EXPECT_EQ(inkOf(window.get(), "underDark"), Palette::dark().ink);
    EXPECT_TRUE(messages.isEmpty()) << messages.text().toStdString();
}

TEST_F(ThemeTest, APopupShownInTheOverlayKeepsThePaletteOfWhereItWasDeclared) {
    const std::unique_ptr<QObject> window = make(themedWindow);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(inkOf(window.get(), "inPopup"), Palette::dark().ink);
    QObject* popup = window->findChild<QObject*>(QStringLiteral("popup"));
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "open");
    // Shows that the popup really opened; otherwise the colour check below would only repeat the
    // one made while it was closed. The overlay belongs to the light window, so a palette taken
    // from there would give light ink.
    ASSERT_TRUE(popup->property("visible").toBool());
    EXPECT_EQ(inkOf(window.get(), "inPopup"), Palette::dark().ink);
}

TEST_F(ThemeTest, AnItemThatMovesTakesThePaletteOfItsNewPlace) {
    const std::unique_ptr<QObject> window = make(themedWindow);
    ASSERT_NE(window, nullptr);
    auto* grandchild = window->findChild<QQuickItem*>(QStringLiteral("grandchild"));
    auto* darkCorner = window->findChild<QQuickItem*>(QStringLiteral("darkCorner"));
    ASSERT_NE(grandchild, nullptr);
    ASSERT_NE(darkCorner, nullptr);
    // Changes only the visual parent; the QObject parent stays "child", which is under light. Dark
    // ink therefore shows that the palette follows the visual tree.
    grandchild->setParentItem(darkCorner);
    EXPECT_EQ(grandchild->property("ink").value<QColor>(), Palette::dark().ink);
}

TEST_F(ThemeTest, WithNoPaletteSetAboveItemsAreDrawnInDusk) {
    // This item has neither a window nor a parent, so no palette can be found above it.
    const std::unique_ptr<QObject> item = make(R"(
import QtQuick
import Quorvantel.Design
Item { property color ink: Theme.colors.ink }
)");
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->property("ink").value<QColor>(), Palette::dusk().ink);
}

}  // namespace
}  // namespace qv

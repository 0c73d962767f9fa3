// Loads every control of the design system (the gallery) offscreen in the three appearances and
// fails on any warning Qt or QML reports; checks a few drawn sizes and states on the way.

#include <gtest/gtest.h>

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

#include "app/DesignTestApp.h"
#include "app/QtMessages.h"
#include "design/DesignModule.h"

namespace qv {
namespace {

// Runs one body per appearance: the parameter becomes the root object's initial "appearance"
// property, and the window must draw before anything is measured. Items are then looked up by
// objectName and their geometry and state compared. The engine lives in an inner block while the
// message collector outlives it, so warnings raised while the scene is torn down also count.
class GalleryTest : public ::testing::TestWithParam<const char*> {};

TEST_P(GalleryTest, LoadsWithoutWarnings) {
    TestSupport::ensureGuiApplication();
    const TestSupport::QtMessages messages;
    {
        QQmlApplicationEngine engine;
        qv::registerDesignModule(engine);
        engine.setInitialProperties({{QStringLiteral("appearance"), QString::fromLatin1(GetParam())}});
        engine.load(QUrl::fromLocalFile(QStringLiteral(QV_GALLERY_QML)));
        ASSERT_FALSE(engine.rootObjects().isEmpty()) << messages.text().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
        ASSERT_NE(window, nullptr);
        QSignalSpy frames(window, &QQuickWindow::frameSwapped);
        // Waiting for two swapped frames lets warnings that only appear while drawing reach the
        // collector.
        ASSERT_TRUE(TestSupport::waitUntil([&] { return frames.count() >= 2; }));

        auto* brand = window->findChild<QQuickItem*>("brand19");
        ASSERT_NE(brand, nullptr);
        // The width follows the height in the ratio 771:905, so a height of 19 gives about 16.19.
        EXPECT_NEAR(brand->width(), 19 * 771.0 / 905.0, 0.01);
        EXPECT_DOUBLE_EQ(brand->height(), 19);

        auto* hidden = window->findChild<QQuickItem*>("hiddenShowInFiles");
        ASSERT_NE(hidden, nullptr);
        // An item at opacity 0 still takes input in Qt Quick, so it must be disabled as well.
        EXPECT_DOUBLE_EQ(hidden->opacity(), 0);
        EXPECT_FALSE(hidden->isEnabled());
        EXPECT_DOUBLE_EQ(hidden->width(), 24);  // keeps its place

        auto* waiting = window->findChild<QQuickItem*>("waitingCircle");
        ASSERT_NE(waiting, nullptr);
        EXPECT_GE(waiting->implicitWidth(), 62);
        EXPECT_FALSE(waiting->isEnabled());

        auto* caption = window->findChild<QQuickItem*>("filingCaption");
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(caption->property("text").toString(), "ON EVERY FILING");

        // The switch reports a flip and shows what its owner feeds back.
        auto* toggle = window->findChild<QQuickItem*>("renameSwitch");
        ASSERT_NE(toggle, nullptr);
        EXPECT_TRUE(toggle->property("checked").toBool());
        QSignalSpy flipped(toggle, SIGNAL(flipped(bool)));
        QMetaObject::invokeMethod(toggle, "toggle");
        // On Qt Quick buttons toggle() changes checked without emitting toggled, which is kept for
        // user input, so the signal is raised by hand.
        QMetaObject::invokeMethod(toggle, "toggled");
        ASSERT_EQ(flipped.count(), 1);
        EXPECT_FALSE(flipped.constFirst().constFirst().toBool());
        EXPECT_FALSE(toggle->property("checked").toBool());
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.text().toStdString();
}

// Without a name generator gtest numbers the cases: /0 is dusk, /1 light and /2 dark.
INSTANTIATE_TEST_SUITE_P(Appearances, GalleryTest, ::testing::Values("dusk", "light", "dark"));

}  // namespace
}  // namespace qv

// A click aimed at one screen does not act on the next: a press under way when the screen changes
// is taken from what it pressed, and a press that comes just after the change reaches nothing.
// Over a button and a tap handler, in a real Qt Quick window.

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <chrono>
#include <memory>

#include "ControllerHarness.h"
#include "QmlTestSupport.h"
#include "QtMessages.h"
#include "models/ClickGuard.h"
#include "shell/Application.h"

namespace qv::TestSupport {
namespace {

using namespace std::chrono_literals;

// A window filled by a button (or a tap handler) that counts its clicks, over a screen whose
// content is `shown`.
constexpr const char* surface = R"(
import QtQuick
import QtQuick.Templates as T
import Quorvantel

Window {
    id: root
    width: 200
    height: 120
    property int shown: 0
    property int clicks: 0
    property bool byHandler: false

    Item {
        anchors.fill: parent
        ScreenContent { shows: root.shown }

        T.AbstractButton {
            objectName: "button"
            anchors.fill: parent
            visible: !root.byHandler
            onClicked: root.clicks++
        }
        Item {
            anchors.fill: parent
            visible: root.byHandler
            TapHandler { onTapped: root.clicks++ }
        }
    }
}
)";

class ClickGuardTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        registerAppModule(engine);
        QQmlComponent component(&engine);
        component.setData(surface, QUrl(QStringLiteral("qrc:/ClickGuardTest.qml")));
        window.reset(qobject_cast<QQuickWindow*>(component.create()));
        ASSERT_NE(window, nullptr) << component.errorString().toStdString();
        window->setProperty("byHandler", GetParam());
        ASSERT_TRUE(rendered(window.get()));
        guard = ClickGuard::of(window.get());
        guard->setClock([this] { return now; });
    }

    void press() { QTest::mousePress(window.get(), Qt::LeftButton, {}, centre); }
    void release() { QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centre); }
    void changeScreen() { window->setProperty("shown", window->property("shown").toInt() + 1); }
    int clicks() const { return window->property("clicks").toInt(); }

    QtMessages warnings;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    ClickGuard* guard = nullptr;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    const QPoint centre{100, 60};
};

TEST_P(ClickGuardTest, APressUnderWayWhenTheScreenChangesClicksNothing) {
    press();
    changeScreen();
    now += 2 * guard->settleTime();
    release();
    EXPECT_EQ(clicks(), 0);
    if (!GetParam()) {
        EXPECT_FALSE(findItem(window.get(), "button")->property("pressed").toBool());
    }

    // The next click, aimed at what shows now, acts.
    press();
    release();
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

TEST_P(ClickGuardTest, APressJustAfterTheScreenChangedClicksNothing) {
    changeScreen();
    now += guard->settleTime() / 2;
    EXPECT_FALSE(guard->takesClicks());
    press();
    now += guard->settleTime();  // held past the settling time: still the same click
    release();
    EXPECT_EQ(clicks(), 0);

    EXPECT_TRUE(guard->takesClicks());
    press();
    release();
    EXPECT_EQ(clicks(), 1);

    // A click that went before the change is not touched by it.
    changeScreen();
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.text().toStdString();
}

TEST_P(ClickGuardTest, TheScreensFirstContentIsNoChange) {
    EXPECT_TRUE(guard->takesClicks());
    press();
    release();
    EXPECT_EQ(clicks(), 1);
}

INSTANTIATE_TEST_SUITE_P(ButtonAndTapHandler, ClickGuardTest, ::testing::Values(false, true));

}  // namespace
}  // namespace qv::TestSupport

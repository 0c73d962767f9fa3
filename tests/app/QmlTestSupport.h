#pragma once
// What the tests of the application's QML share: items found by name in a drawn window, a window
// shown until it has drawn, and the main window shown on one of its sections (with Qt's warnings
// collected, so that a view that warns fails its test).

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

#include <memory>

#include "ControllerHarness.h"
#include "QtMessages.h"

namespace qv::TestSupport {

// The item named `name` at or below `root`, looking through the drawn items (Repeater and list
// rows are not QObject children of their view); null when there is none.
QQuickItem* findItem(QQuickItem* root, const QString& name);
QQuickItem* findItem(QQuickWindow* window, const char* name);
// Every item named `name` at or below `root`, in drawing order.
QList<QQuickItem*> findItems(QQuickItem* root, const QString& name);

// Clicks the secondary button at the centre of `target`, in its window, and waits until the menu
// named `menu` of `target` or of the nearest item holding it has opened; false when there is no
// such menu or it did not open in time.
bool secondaryClickOpens(QQuickItem* target, const char* menu);

// Presses `key` (with `modifiers`) `presses` times in `view`'s window; each time the keyboard
// lands on an item inside `view` (a Flickable or ListView), fails the test unless that item is
// whole in sight. Returns how far down the view was scrolled at the most (its largest contentY).
qreal walkTheKeyboardThrough(QQuickItem* view, int presses, Qt::Key key = Qt::Key_Tab,
                             Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Shows the window and waits until it has drawn two frames; false when it did not in time.
bool rendered(QQuickWindow* window);

// Waits until a click reaches the window: a click that comes right after the screen changed is
// taken as aimed at what was there before, and reaches nothing (ClickGuard).
bool takesClicks(QQuickWindow* window);

// The real main window over the harness's controller, in the appearance the test is given as its
// parameter ("dusk", "light" or "dark").
class MainWindowSectionTest : public ::testing::TestWithParam<const char*> {
protected:
    // The window made and drawn on the section `section` (a raw value) after the sidebar's row
    // was clicked; null when it could not be made or drawn (the warnings say why).
    QQuickWindow* showSection(const char* section);
    // The screen the window shows.
    QQuickItem* screen() const;

    ControllerHarness h;
    QtMessages warnings;
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
};

}  // namespace qv::TestSupport

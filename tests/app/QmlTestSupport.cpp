/*
 * Finds items in the visual tree, sends real mouse and key events to a window, and opens the main
 * window on a chosen section. Input depends on timing, so the helpers wait for drawn frames, for
 * the click guard and for menus to open instead of assuming them. `showSection` chains these steps
 * and must have succeeded before `screen` is called.
 */
#include "QmlTestSupport.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

#include "models/ClickGuard.h"
#include "shell/Application.h"

namespace qv::TestSupport {
namespace {

// Adds an item before its children, which gives the results their depth-first order.
void collect(QQuickItem* root, const QString& name, QList<QQuickItem*>& found) {
    if (root->objectName() == name) found.append(root);
    for (QQuickItem* child : root->childItems()) collect(child, name, found);
}

}  // namespace

QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

bool secondaryClickOpens(QQuickItem* target, const char* menu) {
    QObject* found = nullptr;
    // Climbs from the target through its visual parents and stops at the first that has the menu
    // as a direct QObject child, so an inner item's menu wins over an outer one's.
    for (QQuickItem* item = target; item && !found; item = item->parentItem())
        found = item->findChild<QObject*>(QString::fromLatin1(menu), Qt::FindDirectChildrenOnly);
    if (!found) return false;
    const QPointF centre(target->width() / 2, target->height() / 2);
    // A click sent while the guard still holds would be swallowed, and the wait for the menu would
    // then run out.
    if (!takesClicks(target->window())) return false;
    QTest::mouseClick(target->window(), Qt::RightButton, {}, target->mapToScene(centre).toPoint());
    return waitUntil([&] { return found->property("opened").toBool(); });
}

qreal walkTheKeyboardThrough(QQuickItem* view, int presses, Qt::Key key,
                             Qt::KeyboardModifiers modifiers) {
    QQuickWindow* window = view->window();
    const auto inView = [&](const QQuickItem* focused) {
        for (const QQuickItem* above = focused; above; above = above->parentItem()) {
            if (above == view) return true;
        }
        return false;
    };
    qreal deepest = 0;
    for (int press = 0; press < presses; ++press) {
        QTest::keyClick(window, key, modifiers);
        QCoreApplication::processEvents();
        const QQuickItem* focused = window->activeFocusItem();
        // Focus outside the view is no failure, but the press still counts towards `presses`.
        if (!focused || !inView(focused)) continue;
        // The rectangle is in the view's own coordinates, so scrolling is already included. Half a
        // pixel of rounding is allowed: in a view 400 high, a bottom edge at 400.4 passes and one
        // at 401 fails.
        const QRectF shape = view->mapRectFromItem(focused, focused->boundingRect());
        EXPECT_GE(shape.top(), -0.5) << focused->objectName().toStdString() << " at " << press;
        EXPECT_LE(shape.bottom(), view->height() + 0.5)
            << focused->objectName().toStdString() << " at " << press;
        deepest = std::max(deepest, view->property("contentY").toReal());
    }
    return deepest;
}

QQuickItem* findItem(QQuickWindow* window, const char* name) {
    return findItem(window->contentItem(), QString::fromLatin1(name));
}

QList<QQuickItem*> findItems(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> found;
    collect(root, name, found);
    return found;
}

bool rendered(QQuickWindow* window) {
    // Listens before the window is shown, so that the first frame is counted too.
    QSignalSpy frames(window, &QQuickWindow::frameSwapped);
    // A window with nothing left to change draws no frame: each frame asks for the next.
    const QMetaObject::Connection next = QObject::connect(
        window, &QQuickWindow::frameSwapped, window, [window] { window->update(); });
    window->show();
    window->update();
    const bool drawn = waitUntil([&] { return frames.count() >= 2; }, std::chrono::seconds(10));
    // Ends the chain of redraws, which would otherwise keep the window drawing without pause.
    QObject::disconnect(next);
    return drawn;
}

bool takesClicks(QQuickWindow* window) {
    const ClickGuard* guard = ClickGuard::of(window);
    return waitUntil([guard] { return guard->takesClicks(); }, std::chrono::seconds(5));
}

QQuickWindow* MainWindowSectionTest::showSection(const char* section) {
    // Set before the window is created, so that it is built with this appearance.
    h.preferences().setAppearance(QString::fromLatin1(GetParam()));
    registerAppModule(engine);
    window.reset(createWindow(engine, mainWindowUrl, h.services()));
    if (!window) return nullptr;
    QQuickItem* row = findItem(window.get(), (std::string("navRow-") + section).c_str());
    if (!row) return nullptr;
    // Invokes the row's `clicked` by name without a mouse event, so it needs neither a drawn
    // window nor the click guard's consent.
    QMetaObject::invokeMethod(row, "clicked");
    return rendered(window.get()) ? window.get() : nullptr;
}

QQuickItem* MainWindowSectionTest::screen() const {
    // The object named "screen" carries the shown view in its `item` property, as a QML Loader
    // does.
    return window->findChild<QQuickItem*>("screen")->property("item").value<QQuickItem*>();
}

}  // namespace qv::TestSupport

#pragma once
// What the tests of the application's QML share: Qt's warnings collected while a recorder lives
// (a view that warns fails its test), items found by name in a drawn window, and a window shown
// until it has drawn.

#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>

namespace qv::TestSupport {

// Collects Qt's warnings (not debug or info messages) while it lives. One at a time.
class WarningRecorder {
public:
    WarningRecorder();
    ~WarningRecorder();
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;
    // The warnings so far; forgets them.
    QStringList take();
};

// The item named `name` at or below `root`, looking through the drawn items (Repeater and list
// rows are not QObject children of their view); null when there is none.
QQuickItem* findItem(QQuickItem* root, const QString& name);
QQuickItem* findItem(QQuickWindow* window, const char* name);
// Every item named `name` at or below `root`, in drawing order.
QList<QQuickItem*> findItems(QQuickItem* root, const QString& name);

// Shows the window and waits until it has drawn two frames; false when it did not in time.
bool rendered(QQuickWindow* window);

}  // namespace qv::TestSupport

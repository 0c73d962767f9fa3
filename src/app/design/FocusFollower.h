#pragma once
// Keeps the control that has the keyboard in sight in a scrolling view. Whenever the window's
// focus moves to an item inside `view`'s content (Tab and Shift+Tab, or a control taking the
// focus), and the view shows that item only in part or not at all, the view scrolls just far
// enough to show it whole, with `margin` to spare at the edge it scrolls to; an item taller than
// the view shows from its top. `view` is any Flickable (a ListView too); the view's own scrolling
// bounds (its origin, content height and margins) are kept.
//
// Used in QML as a child of the view: `FocusFollower { view: list }`.
//
// Thread rules: main thread.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace qv {

class FocusFollower : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickItem* view READ view WRITE setView NOTIFY viewChanged)
    Q_PROPERTY(qreal margin READ margin WRITE setMargin NOTIFY marginChanged)

public:
    // What a view shows and may show, in its content's coordinates.
    struct Span {
        qreal contentY;  // the top of what it shows
        qreal height;    // how much it shows
        qreal lowest;    // the smallest contentY it may take
        qreal highest;   // the largest contentY it may take (not below `lowest`)
    };

    explicit FocusFollower(QObject* parent = nullptr);

    QQuickItem* view() const { return view_; }
    void setView(QQuickItem* view);
    qreal margin() const { return margin_; }
    void setMargin(qreal margin);

    // The contentY at which `span` shows the stretch from `top` to `bottom` (content
    // coordinates): unchanged when it shows it whole already; else scrolled just far enough,
    // leaving `margin` before the stretch's top (scrolling up, or when the stretch is taller than
    // the view) or after its bottom (scrolling down); always within the span's bounds.
    static qreal followingY(const Span& span, qreal top, qreal bottom, qreal margin);

signals:
    void viewChanged();
    void marginChanged();

private:
    void followWindow();
    void follow();

    QPointer<QQuickItem> view_;
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection windowFollowed_;
    QMetaObject::Connection focusFollowed_;
    qreal margin_ = 12;
};

}  // namespace qv

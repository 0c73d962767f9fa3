/*
 * Chains two signal connections that end in a write to the view's `contentY`. The view's window
 * change leads to `followWindow`, which ties the focus signal of the current window to `follow`.
 * That measures the focused item, has `followingY` compute the position and writes it back. Each
 * connection is kept in a member so it can be dropped before its successor is made.
 */
#include "design/FocusFollower.h"

#include <QQuickWindow>

#include <algorithm>

namespace qv {

FocusFollower::FocusFollower(QObject* parent) : QObject(parent) {}

void FocusFollower::setView(QQuickItem* view) {
    if (view_ == view) return;
    disconnect(windowFollowed_);
    view_ = view;
    if (view_) {
        windowFollowed_ =
            connect(view_, &QQuickItem::windowChanged, this, &FocusFollower::followWindow);
    }
    // `windowChanged` reports later changes only, so a view already in a window is picked up here;
    // a null view drops the focus connection.
    followWindow();
    emit viewChanged();
}

void FocusFollower::setMargin(qreal margin) {
    if (qFuzzyCompare(margin_, margin)) return;
    margin_ = margin;
    emit marginChanged();
}

qreal FocusFollower::followingY(const Span& span, qreal top, qreal bottom, qreal margin) {
    const qreal shownBottom = span.contentY + span.height;
    qreal y = span.contentY;
    if (top >= span.contentY && bottom <= shownBottom) {
        // Shown whole: the view stays.
    } else if (top < span.contentY || bottom - top > span.height - 2 * margin) {
        // With height 100 and margin 12, an item from 150 to 240 is taller than the 76 left
        // between margins, so y is 138.
        y = top - margin;
    } else {
        // With the same view at 0, an item from 150 to 180 gives 180 + 12 - 100 = 92.
        y = bottom + margin - span.height;
    }
    // Content shorter than the view puts `highest` below `lowest`, and `std::clamp` is undefined
    // for reversed bounds; the max collapses them to `lowest`.
    return std::clamp(y, span.lowest, std::max(span.lowest, span.highest));
}

void FocusFollower::followWindow() {
    QQuickWindow* window = view_ ? view_->window() : nullptr;
    if (window == window_) return;
    disconnect(focusFollowed_);
    window_ = window;
    if (window_) {
        focusFollowed_ = connect(window_, &QQuickWindow::activeFocusItemChanged, this,
                                 &FocusFollower::follow);
    }
}

void FocusFollower::follow() {
    if (!view_ || !window_) return;
    QQuickItem* focused = window_->activeFocusItem();
    // Read by property name; a view without this property yields null and is left alone.
    auto* content = view_->property("contentItem").value<QQuickItem*>();
    if (!focused || !content || !content->isAncestorOf(focused)) return;

    const QRectF shape = content->mapRectFromItem(focused, focused->boundingRect());
    const qreal height = view_->height();
    const qreal origin = view_->property("originY").toReal();
    const qreal lowest = origin - view_->property("topMargin").toReal();
    const qreal highest = origin + view_->property("contentHeight").toReal() +
                          view_->property("bottomMargin").toReal() - height;
    const qreal contentY = view_->property("contentY").toReal();
    const qreal wanted =
        followingY({contentY, height, lowest, highest}, shape.top(), shape.bottom(), margin_);
    if (!qFuzzyCompare(wanted, contentY)) view_->setProperty("contentY", wanted);
}

}  // namespace qv

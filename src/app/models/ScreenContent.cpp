#include "models/ScreenContent.h"

#include <QQuickItem>

#include "models/ClickGuard.h"

namespace qv {

ScreenContent::ScreenContent(QObject* parent) : QObject(parent) {}

void ScreenContent::setShows(const QVariant& shows) {
    if (shows_ == shows) return;
    shows_ = shows;
    emit showsChanged();
    if (!complete_) return;
    const auto* item = qobject_cast<QQuickItem*>(parent());
    if (item && item->isVisible() && item->window()) ClickGuard::of(item->window())->screenChanged();
}

}  // namespace qv

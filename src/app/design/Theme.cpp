#include "design/Theme.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QtQml/qqml.h>

namespace qv {
namespace {

ThemeAttached* themeOf(QObject* object) {
    return qobject_cast<ThemeAttached*>(qmlAttachedPropertiesObject<Theme>(object, false));
}

// The object `object` inherits its palette from. A popup's own item lives in the window's overlay
// while the popup shows, so its content looks to the popup, and the popup to where it was
// declared.
QObject* above(QObject* object) {
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        QObject* owner = item->parent();
        if (owner != nullptr && owner->inherits("QQuickPopup")) {
            return owner;
        }
        if (item->parentItem() != nullptr) {
            return item->parentItem();
        }
        if (owner != nullptr) {
            return owner;
        }
        return item->window();
    }
    return object->parent();
}

// The nearest Theme above `object`. `placing` is a Theme still being attached, not yet known to
// QML as its object's Theme.
ThemeAttached* nearestAbove(QObject* object, ThemeAttached* placing) {
    for (QObject* next = above(object); next != nullptr; next = above(next)) {
        if (placing != nullptr && next == placing->parent()) {
            return placing;
        }
        if (ThemeAttached* theme = themeOf(next)) {
            return theme;
        }
    }
    return nullptr;
}

// Calls `found` with each Theme below `object` that has no other Theme between it and `object`.
template <typename Found>
void nearestBelow(QObject* object, QSet<QObject*>& seen, const Found& found) {
    const auto visit = [&](QObject* child) {
        if (child == nullptr || seen.contains(child)) {
            return;
        }
        seen.insert(child);
        if (ThemeAttached* theme = themeOf(child)) {
            found(theme);
        } else {
            nearestBelow(child, seen, found);
        }
    };
    if (auto* item = qobject_cast<QQuickItem*>(object)) {
        for (QQuickItem* child : item->childItems()) {
            visit(child);
        }
    }
    for (QObject* child : object->children()) {
        visit(child);
    }
}

}  // namespace

ThemeAttached::ThemeAttached(QObject* attachee) : QObject(attachee) {
    inheritFrom(nearestAbove(attachee, nullptr));
    passDown();
    if (auto* item = qobject_cast<QQuickItem*>(attachee)) {
        connect(item, &QQuickItem::parentChanged, this, &ThemeAttached::findInherited);
    }
}

Palette ThemeAttached::colors() const {
    if (own_) {
        return *own_;
    }
    return inherited_ != nullptr ? inherited_->colors() : Palette::dusk();
}

void ThemeAttached::setColors(const Palette& colors) {
    const Palette before = this->colors();
    own_ = colors;
    if (colors != before) {
        emit colorsChanged();
    }
}

void ThemeAttached::findInherited() { inheritFrom(nearestAbove(parent(), nullptr)); }

void ThemeAttached::inheritFrom(ThemeAttached* source) {
    if (source == inherited_) {
        return;
    }
    const Palette before = colors();
    disconnect(inheritedChanges_);
    inherited_ = source;
    if (source != nullptr) {
        inheritedChanges_ = connect(source, &ThemeAttached::colorsChanged, this, [this] {
            if (!own_) {
                emit colorsChanged();
            }
        });
    }
    if (colors() != before) {
        emit colorsChanged();
    }
}

void ThemeAttached::passDown() {
    QSet<QObject*> seen;
    nearestBelow(parent(), seen, [this](ThemeAttached* below) {
        below->inheritFrom(nearestAbove(below->parent(), this));
    });
}

ThemeAttached* Theme::qmlAttachedProperties(QObject* object) { return new ThemeAttached(object); }

}  // namespace qv

#pragma once
// The palette a view is drawn in, inherited down the tree of items: a window or the root item of
// a view sets `Theme.colors` once, and every item, popup and window under it reads
// `Theme.colors` for its colours. No component passes a palette to another.
//
// An item inherits from the nearest object above it that has a Theme of its own: its parent item;
// for the content of a popup, the popup and then the item the popup was declared in (not the
// window's overlay the popup is shown in); for an item without a parent item (a window's content
// item), its owning object. Nothing set anywhere above reads as the dusk palette, the stored
// appearance's fallback. An item that moves to another parent inherits from its new place at once.
// Setting `Theme.colors` on an object overrides the inherited palette for it and everything under
// it.
//
// Thread rules: main thread, like the items it is attached to.

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "design/Palette.h"

namespace qv {

// What `Theme.colors` reads and writes on one object.
class ThemeAttached final : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(qv::Palette colors READ colors WRITE setColors NOTIFY colorsChanged)

public:
    // Attaches to `attachee` (its QObject parent from then on) and takes its place in the tree:
    // it inherits from the nearest Theme above and passes its palette to the Themes below that
    // inherited from further up.
    explicit ThemeAttached(QObject* attachee);

    // The palette set here, else the inherited one, else dusk.
    Palette colors() const;
    // Sets this object's own palette; notifies here and below when the palette shown changes.
    void setColors(const Palette& colors);

signals:
    void colorsChanged();

private:
    void findInherited();
    void inheritFrom(ThemeAttached* source);
    void passDown();

    std::optional<Palette> own_;
    QPointer<ThemeAttached> inherited_;
    QMetaObject::Connection inheritedChanges_;
};

// The attaching type of `Theme.colors` in QML; not made as an object (not final: QML's type
// registration derives from it).
class Theme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Theme is only used as an attached property: Theme.colors")
    QML_ATTACHED(qv::ThemeAttached)

public:
    static ThemeAttached* qmlAttachedProperties(QObject* object);
};

}  // namespace qv

#pragma once
// One of the palette's gradients as QML draws it: the position and colour of each stop by its
// index, typed, for the GradientStop items of a Gradient (a Gradient takes its stops only as
// items of its own, so the stops cannot be handed to it as one value). Pure value; any thread.

#include <QColor>
#include <QGradientStops>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace qv {

struct PaletteGradient {
    Q_GADGET
    QML_VALUE_TYPE(paletteGradient)

public:
    QGradientStops stops;

    // The position (0 to 1) of the stop at `index`, in order; 0 for an index with no stop.
    Q_INVOKABLE qreal position(int index) const;
    // The colour of the stop at `index`; transparent for an index with no stop.
    Q_INVOKABLE QColor color(int index) const;
};

}  // namespace qv

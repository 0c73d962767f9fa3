/*
 * Looks up one gradient stop by index, checking the bounds first so that a stray index stays
 * harmless.
 */
#include "design/PaletteGradient.h"

namespace qv {

qreal PaletteGradient::position(int index) const {
    return index >= 0 && index < stops.size() ? stops[index].first : 0.0;
}

QColor PaletteGradient::color(int index) const {
    return index >= 0 && index < stops.size() ? stops[index].second : QColor(Qt::transparent);
}

}  // namespace qv

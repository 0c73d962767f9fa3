/*
 * Hands QML the easing curves of the window's transitions as plain lists.
 */
#include "models/WindowMotion.h"

#include "design/Motion.h"

namespace qv {

QVariantList WindowMotion::appearanceCurve() { return {0.77, 0.0, 0.175, 1.0, 1.0, 1.0}; }

QVariantList WindowMotion::sectionCurve() { return Motion::curve(); }

}  // namespace qv

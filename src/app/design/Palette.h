#pragma once
// The colour set of one appearance, and the few brand colours every appearance shares.
//
// A Palette is a small immutable value handed to every view; the three instances are built once
// and never change: changing the appearance hands the views a different instance. Colours with
// an opacity are sRGB colours whose alpha is that opacity, so a view can draw them as they are.
// Thread rules: the constants are safe to read from any thread once built (function-local
// statics).

#include <QColor>
#include <QGradientStops>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include "design/AppearanceChoice.h"

namespace qv {

struct Palette {
    Q_GADGET
    QML_VALUE_TYPE(palette)
    Q_PROPERTY(QColor groundTop MEMBER groundTop CONSTANT)
    Q_PROPERTY(QColor groundMid MEMBER groundMid CONSTANT)
    Q_PROPERTY(QColor groundBottom MEMBER groundBottom CONSTANT)
    Q_PROPERTY(QColor sidebar MEMBER sidebar CONSTANT)
    Q_PROPERTY(QColor glass MEMBER glass CONSTANT)
    Q_PROPERTY(QColor glassEdge MEMBER glassEdge CONSTANT)
    Q_PROPERTY(QColor well MEMBER well CONSTANT)
    Q_PROPERTY(QColor divider MEMBER divider CONSTANT)
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor inkDim MEMBER inkDim CONSTANT)
    Q_PROPERTY(QColor inkFaint MEMBER inkFaint CONSTANT)
    Q_PROPERTY(QColor accent MEMBER accent CONSTANT)
    Q_PROPERTY(QColor accentFill MEMBER accentFill CONSTANT)
    Q_PROPERTY(QColor accentSoft MEMBER accentSoft CONSTANT)
    Q_PROPERTY(QColor accentSoftEdge MEMBER accentSoftEdge CONSTANT)
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor amber MEMBER amber CONSTANT)
    Q_PROPERTY(QColor red MEMBER red CONSTANT)
    Q_PROPERTY(bool isDark MEMBER isDark CONSTANT)

public:
    QColor groundTop;     // window background gradient, location 0
    QColor groundMid;     // location 0.5
    QColor groundBottom;  // location 1
    QColor sidebar;
    QColor glass;      // cards, chips, plain pills and circles
    QColor glassEdge;  // their 1-pixel border, and the border of wells
    QColor well;       // input wells
    QColor divider;
    QColor ink;       // primary text
    QColor inkDim;    // secondary text and glyphs
    QColor inkFaint;  // captions, details
    QColor accent;
    QColor accentFill;
    QColor accentSoft;
    QColor accentSoftEdge;
    QColor green;
    QColor amber;
    QColor red;
    bool isDark = true;  // picks shadow strengths and page tints

    static const Palette& dusk();
    static const Palette& light();
    static const Palette& dark();
    // The palette of the same name.
    static const Palette& of(AppearanceChoice appearance);

    // The palette every screen is drawn in: dusk ignores the system; light and dark, while
    // `followSystem` is on, become whichever of light and dark the system is in.
    static const Palette& live(AppearanceChoice appearance, bool followSystem, bool systemIsDark);

    // Shared by every appearance. The hero gradient runs from the top-left to the bottom-right
    // corner, the lift gradient from top to bottom.
    static QGradientStops heroGradient();
    static QGradientStops liftGradient();
    static QColor heroGlow();  // coloured shadows under gradient surfaces
    static QColor onLift();    // text and glyphs on the lift gradient

    bool operator==(const Palette&) const = default;
};

}  // namespace qv

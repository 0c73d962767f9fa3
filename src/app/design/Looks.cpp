/*
 * Maps a palette and a control's state flags to finished colours, sizes and weights. Each function
 * computes its answer afresh from its arguments, with no stored state and no required order of
 * calls. The struct-returning functions start from the defaults in the header and overwrite what
 * the state changes. Translucent variants mostly go through `scaledOpacity`, which keeps the hue
 * and multiplies the alpha.
 */
#include "design/Looks.h"

#include <QFont>
#include <algorithm>

namespace qv {

Looks::Looks(QObject* parent) : QObject(parent) {}

// Counterpart of `pressOpacity`: for a given press just one of them departs from 1, so a control
// can apply both at once.
double Looks::pressScale(bool pressed, bool reduceMotion, double scale) {
    return pressed && !reduceMotion ? scale : 1.0;
}

double Looks::pressOpacity(bool pressed, bool reduceMotion) {
    return pressed && reduceMotion ? 0.7 : 1.0;
}

ActionCircleLook Looks::actionCircle(const Palette& palette, bool prominent, bool enabled) {
    ActionCircleLook look;
    look.diameter = prominent ? 62 : 48;
    look.glyphSize = prominent ? 21 : 17;
    look.pressScale = prominent ? 0.95 : 0.96;
    // Level centres: 7 + 48 / 2 = 31, the same as 62 / 2 for the prominent circle.
    look.topSpace = prominent ? 0 : 7;
    look.border = Qt::transparent;
    // Set in every state; `glow` decides whether it is drawn.
    look.glowColor = scaledOpacity(Palette::heroGlow(), 0.55);
    // `fill` stays unset in this branch, so a reader of the look has to test `liftFill` first.
    if (prominent && enabled) {
        look.liftFill = true;
        look.glow = true;
        look.glyph = Palette::onLift();
    } else if (prominent) {
        // Prominent but disabled: half-strength glass and a dashed edge at the full prominent
        // size, so enabling it does not shift the layout.
        look.fill = scaledOpacity(palette.glass, 0.5);
        look.border = palette.glassEdge;
        look.dashedBorder = true;
        look.glyph = palette.inkFaint;
    } else {
        look.fill = palette.glass;
        look.border = palette.glassEdge;
        look.glyph = enabled ? palette.inkDim : palette.inkFaint;
    }
    // Weight follows both flags, so a disabled prominent title loses its emphasis as well as its
    // colour.
    look.titleWeight = prominent && enabled ? QFont::DemiBold : QFont::Normal;
    if (!enabled) {
        look.title = palette.inkFaint;
    } else {
        look.title = prominent ? palette.ink : palette.inkDim;
    }
    return look;
}

double Looks::actionCircleHoverScale(bool hovering, bool enabled, bool reduceMotion) {
    return hovering && enabled && !reduceMotion ? 1.04 : 1.0;
}

PillLook Looks::pill(const Palette& palette, bool prominent, bool hovering) {
    PillLook look;
    look.glowColor = scaledOpacity(Palette::heroGlow(), 0.45);
    if (prominent) {
        look.liftFill = true;
        look.glow = true;
        look.border = Qt::transparent;
        look.foreground = Palette::onLift();
        look.sidePadding = 20;
        look.titleWeight = QFont::DemiBold;
    } else {
        // A glass opacity of 0.5 becomes 0.8 under the pointer; anything above 0.625 reaches fully
        // opaque.
        look.fill = hovering ? scaledOpacity(palette.glass, 1.6) : palette.glass;
        look.border = palette.glassEdge;
        look.foreground = palette.ink;
        look.sidePadding = 15;
        look.titleWeight = QFont::Normal;
    }
    return look;
}

HeroLook Looks::hero(const Palette& palette) {
    HeroLook look;
    look.glow = scaledOpacity(Palette::heroGlow(), palette.isDark ? 0.52 : 0.4);
    look.glowBlur = palette.isDark ? 24 : 18;
    look.shadow = QColor(0, 0, 0);
    // The alpha is set outright, as black starts fully opaque.
    look.shadow.setAlphaF(palette.isDark ? 0.45F : 0.1F);
    return look;
}

ToneLook Looks::tone(const Palette& palette, const QString& tone) {
    ToneLook look;
    // The comparison is exact, so "Red" falls through to amber.
    if (tone == QLatin1String("red")) {
        look.symbol = QStringLiteral("exclamationmark.circle.fill");
        look.color = palette.red;
    } else if (tone == QLatin1String("green")) {
        look.symbol = QStringLiteral("checkmark.circle.fill");
        look.color = palette.green;
    } else {
        look.symbol = QStringLiteral("exclamationmark.triangle.fill");
        look.color = palette.amber;
    }
    // Both washes derive from `look.color`, so they must come after the branches that choose it.
    look.fill = scaledOpacity(look.color, 0.08);
    look.border = scaledOpacity(look.color, 0.26);
    return look;
}

bool Looks::bannerShowsLink(const QString& actionLabel) { return !actionLabel.isEmpty(); }

QColor Looks::switchTrack(const Palette& palette, bool on) {
    if (on) return palette.accentFill;
    QColor wash = palette.isDark ? QColor(Qt::white) : palette.ink;
    // This replaces the alpha instead of scaling it, so any translucency of the ink itself does
    // not count.
    wash.setAlphaF(palette.isDark ? 0.16F : 0.14F);
    return wash;
}

QColor Looks::popupFill(const Palette& palette) {
    return palette.isDark ? palette.groundTop : QColor(Qt::white);
}

QColor Looks::filterPillFill(const Palette& palette, bool selected) {
    // `front()` is the gradient's first stop and `second` its colour, so the gradient must not be
    // empty and reordering its stops would change this pill.
    return selected ? Palette::liftGradient().front().second : palette.glass;
}

QColor Looks::filterPillText(const Palette& palette, bool selected) {
    return selected ? Palette::onLift() : palette.inkDim;
}

QColor Looks::scaledOpacity(const QColor& color, double factor) {
    QColor scaled = color;
    // 0.8 times 1.6 is 1.28, held to 1. The cap covers the upper end alone, so `factor` has to be
    // zero or more.
    scaled.setAlphaF(static_cast<float>(std::min(1.0, static_cast<double>(color.alphaF()) * factor)));
    return scaled;
}

QString Looks::caps(const QString& text) { return text.toUpper(); }

// With two files waiting, depth 1 passes (1 <= 1) and depth 2 does not; an empty queue gives -1
// and shows no page.
bool Looks::showsBackPage(int depth, int queueDepth) { return depth <= queueDepth - 1; }

double Looks::backPageOpacity(const Palette& palette, int depth) {
    if (depth == 1) return palette.isDark ? 0.34 : 0.82;
    if (depth == 2) return palette.isDark ? 0.16 : 0.62;
    // Depths other than 1 and 2 are fully transparent, even where `showsBackPage` would allow
    // them.
    return 0;
}

}  // namespace qv

/*
 * Builds three colour sets as function-local constants and picks among them. Colours pass through
 * small helpers that turn a 0xRRGGBB number and an opacity into a QColor. `live` settles which
 * appearance applies and, unless the system decides, hands over to `of`, which maps the choice to
 * its instance. Both return references to the same statics, while the gradients and single brand
 * colours are built anew on each call.
 */
#include "design/Palette.h"

namespace qv {
namespace {

// QColor::fromRgb ignores the top byte of `rgb` and gives an opaque colour, so the opacity has to
// be set afterwards: hex(0x06070E, 0.55) is that near-black at 55% alpha.
QColor hex(QRgb rgb, double opacity = 1.0) {
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

QColor white(double opacity) { return hex(0xFFFFFF, opacity); }
QColor black(double opacity) { return hex(0x000000, opacity); }

}  // namespace

const Palette& Palette::dusk() {
    // Designated initialisers must keep the order in which the header declares the members; a
    // colour left out would still compile, as an invalid QColor.
    static const Palette palette{
        .groundTop = hex(0x1B1F38),
        .groundMid = hex(0x121529),
        .groundBottom = hex(0x0A0B16),
        .sidebar = hex(0x06070E, 0.55),
        .glass = white(0.065),
        .glassEdge = white(0.11),
        .well = black(0.3),
        .divider = white(0.07),
        .ink = hex(0xF4F2ED),
        .inkDim = hex(0xA9A6BE),
        .inkFaint = hex(0x9794AE),
        .accent = hex(0x8FA5FF),
        .accentFill = hex(0x4E68F0),
        .accentSoft = hex(0x8FA5FF, 0.16),
        .accentSoftEdge = hex(0x8FA5FF, 0.28),
        .green = hex(0x30D158),
        .amber = hex(0xFFB454),
        .red = hex(0xFF6B5E),
        .isDark = true,
    };
    return palette;
}

const Palette& Palette::light() {
    // The glass edge and the divider are the ink colour at low alpha here, where the dark sets use
    // white: white lines would hardly show on these pale grounds.
    static const Palette palette{
        .groundTop = hex(0xEFEBFF),
        .groundMid = hex(0xFBF1F3),
        .groundBottom = hex(0xE9F1FF),
        .sidebar = white(0.52),
        .glass = white(0.72),
        .glassEdge = hex(0x191733, 0.11),
        .well = white(0.55),
        .divider = hex(0x191733, 0.09),
        .ink = hex(0x191733),
        .inkDim = hex(0x55527A),
        .inkFaint = hex(0x6A678C),
        .accent = hex(0x3D4DD4),
        .accentFill = hex(0x4E68F0),
        .accentSoft = hex(0x4E68F0, 0.12),
        .accentSoftEdge = hex(0x4E68F0, 0.3),
        .green = hex(0x1E7A34),
        .amber = hex(0xA15300),
        .red = hex(0xB3261E),
        .isDark = false,
    };
    return palette;
}

const Palette& Palette::dark() {
    static const Palette palette{
        .groundTop = hex(0x17171A),
        .groundMid = hex(0x101012),
        .groundBottom = hex(0x0B0B0D),
        .sidebar = black(0.42),
        .glass = white(0.065),
        .glassEdge = white(0.11),
        .well = black(0.34),
        .divider = white(0.08),
        .ink = hex(0xEDEDF2),
        .inkDim = hex(0xA3A3AB),
        .inkFaint = hex(0x8F8F98),
        .accent = hex(0x8FA5FF),
        .accentFill = hex(0x4E68F0),
        .accentSoft = hex(0x8FA5FF, 0.15),
        .accentSoftEdge = hex(0x8FA5FF, 0.26),
        .green = hex(0x30D158),
        .amber = hex(0xFFB454),
        .red = hex(0xFF6B5E),
        .isDark = true,
    };
    return palette;
}

const Palette& Palette::of(AppearanceChoice appearance) {
    switch (appearance) {
        case AppearanceChoice::dusk: return dusk();
        case AppearanceChoice::light: return light();
        case AppearanceChoice::dark: return dark();
    }
    // Reached only by a value outside the enumerators above, such as one cast from an integer.
    return dusk();
}

const Palette& Palette::live(AppearanceChoice appearance, bool followSystem, bool systemIsDark) {
    // While the system is followed, light and dark give the same result: either one with
    // `systemIsDark` true yields dark(). Otherwise `systemIsDark` is not consulted.
    if (appearance == AppearanceChoice::dusk || !followSystem) return of(appearance);
    return systemIsDark ? dark() : light();
}

QGradientStops Palette::heroGradient() {
    // The first blend ends at 0.09, so the lightest tone fades within the first 9% of the gradient
    // line and the rest shifts between the two deeper ones.
    return {{0.0, hex(0x8FA5FF)}, {0.09, hex(0x4259E2)}, {1.0, hex(0x3A34B8)}};
}

QGradientStops Palette::liftGradient() { return {{0.0, hex(0xB9C7FF)}, {1.0, hex(0x6C82F5)}}; }

QColor Palette::heroGlow() { return hex(0x4E68F0); }

QColor Palette::onLift() { return hex(0x141A33); }

}  // namespace qv

// The palettes, the appearance choice, the live-palette rule, the faces and the control looks.

#include <gtest/gtest.h>

#include <QFontInfo>

#include <algorithm>
#include <cmath>

#include "app/DesignTestApp.h"
#include "design/AppearanceChoice.h"
#include "design/Face.h"
#include "design/Looks.h"
#include "design/Palette.h"
#include "design/Palettes.h"

namespace qv {
namespace {

TEST(AppearanceChoice, OnlyTheThreeLowerCaseNamesMapToChoices) {
    EXPECT_EQ(fromRawValue<AppearanceChoice>("dusk"), AppearanceChoice::dusk);
    EXPECT_EQ(fromRawValue<AppearanceChoice>("light"), AppearanceChoice::light);
    EXPECT_EQ(fromRawValue<AppearanceChoice>("dark"), AppearanceChoice::dark);
    // Matching is exact: other capitals, the empty text, an unknown word and a leading space all
    // yield no choice instead of a default.
    for (const char* other : {"Dusk", "DARK", "", "dim", " light"}) {
        EXPECT_EQ(fromRawValue<AppearanceChoice>(other), std::nullopt) << other;
    }
    ASSERT_EQ(allAppearanceChoices.size(), 3U);
    EXPECT_EQ(allAppearanceChoices[0], AppearanceChoice::dusk);
    EXPECT_EQ(allAppearanceChoices[1], AppearanceChoice::light);
    EXPECT_EQ(allAppearanceChoices[2], AppearanceChoice::dark);
    // The list given to QML holds the raw names in the same order as the choices above.
    EXPECT_EQ(Palettes().appearances(), (QStringList{"dusk", "light", "dark"}));
}

// One row of the decision table: the stored choice, whether it follows the system, whether the
// system is dark, and the palette that must result.
struct PaletteChoice {
    AppearanceChoice appearance;
    bool follow;
    bool systemDark;
    // A pointer to the function that returns the palette by reference, so a row names the shared
    // object itself and not a copy of it.
    const Palette& (*expected)();
};

// Without `follow` the stored choice decides alone. With it, light and dark give way to the
// system's mode, so a stored light on a dark system shows the dark palette; dusk stays dusk in
// either case.
TEST(Palette, LivePaletteFollowsTheChoiceTable) {
    using enum AppearanceChoice;
    // Three choices, two values of `follow` and two of the system's mode make twelve rows, so no
    // combination is left open.
    const PaletteChoice table[] = {
        {dusk, false, false, &Palette::dusk},   {dusk, false, true, &Palette::dusk},
        {dusk, true, false, &Palette::dusk},    {dusk, true, true, &Palette::dusk},
        {light, false, false, &Palette::light}, {light, false, true, &Palette::light},
        {light, true, false, &Palette::light},  {light, true, true, &Palette::dark},
        {dark, false, false, &Palette::dark},   {dark, false, true, &Palette::dark},
        {dark, true, true, &Palette::dark},     {dark, true, false, &Palette::light},
    };
    for (const PaletteChoice& row : table) {
        // Compares addresses: live() has to return the very palette object and not merely one with
        // equal colours.
        EXPECT_EQ(&Palette::live(row.appearance, row.follow, row.systemDark), &row.expected())
            << rawValue(row.appearance) << " follow " << row.follow << " dark "
            << row.systemDark;
    }
    // QML passes raw values; an unknown one reads as dusk, the stored choice's fallback.
    const Palettes palettes;
    EXPECT_EQ(palettes.of("dark"), Palette::dark());
    // Raw values are matched with their case, so "Dark" is unknown and falls back to dusk rather
    // than to the dark palette.
    EXPECT_EQ(palettes.of("Dark"), Palette::dusk());
    EXPECT_EQ(appearanceOrDusk("light"), AppearanceChoice::light);
    EXPECT_EQ(appearanceOrDusk("Light"), AppearanceChoice::dusk);
}

// Filled during static initialisation, before any test runs, so the palettes have to be available
// without a Qt application.
const Palette* const everyPalette[] = {&Palette::dusk(), &Palette::light(), &Palette::dark()};

// The relative luminance of an opaque colour (WCAG 2).
double luminance(const QColor& color) {
    // Undoes the gamma encoding of one channel from 0 to 1. Dark values lie on a straight line,
    // the others on a power curve.
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so white gives 1 and black 0. Alpha is not read, so a see-through
    // colour has to be blended with over() first if its background matters.
    return 0.2126 * channel(static_cast<double>(color.redF())) +
           0.7152 * channel(static_cast<double>(color.greenF())) +
           0.0722 * channel(static_cast<double>(color.blueF()));
}

// The contrast ratio of two opaque colours, from 1 to 21.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter. White on
    // black gives 1.05 / 0.05 = 21, and equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// `top`, with its opacity, drawn over the opaque `bottom`.
QColor over(const QColor& top, const QColor& bottom) {
    // A share `a` of the top colour is mixed with the remaining share of the bottom one, channel
    // by channel. White at 0.065 over black gives 0.065 in each channel, and the result is opaque.
    const float a = top.alphaF();
    return QColor::fromRgbF(top.redF() * a + bottom.redF() * (1 - a),
                            top.greenF() * a + bottom.greenF() * (1 - a),
                            top.blueF() * a + bottom.blueF() * (1 - a));
}

// rgb() leaves alpha out, so a glow at part opacity still matches the full colour it was made
// from.
bool sameHue(const QColor& a, const QColor& b) { return a.rgb() == b.rgb(); }

TEST(Palette, TextOnACardKeepsContrastOfAtLeastFourAndAHalfInEveryAppearance) {
    for (const Palette* palette : everyPalette) {
        // The ground is a gradient, so text has to stay readable at its top, middle and bottom
        // alike.
        for (const QColor& ground : {palette->groundTop, palette->groundMid, palette->groundBottom}) {
            // Glass is translucent, so the colour behind the text depends on the ground; it is
            // blended first because contrast() needs opaque colours.
            const QColor card = over(palette->glass, ground);
            const std::pair<const char*, QColor> texts[] = {
                {"ink", palette->ink},     {"inkDim", palette->inkDim}, {"inkFaint", palette->inkFaint},
                {"accent", palette->accent}, {"green", palette->green},   {"amber", palette->amber},
                {"red", palette->red}};
            for (const auto& [name, text] : texts) {
                // 4.5 to 1 is the minimum WCAG 2 sets for normal text at level AA. The faintest
                // ink and the status colours must reach it too.
                EXPECT_GE(contrast(text, card), 4.5) << name << " on " << ground.name().toStdString();
            }
            // The three inks keep their order of emphasis.
            EXPECT_GT(contrast(palette->ink, card), contrast(palette->inkDim, card));
            EXPECT_GT(contrast(palette->inkDim, card), contrast(palette->inkFaint, card));
        }
    }
    // Text on the lift gradient (prominent buttons and circles).
    for (const auto& stop : Palette::liftGradient()) {
        // Each stop is a pair of position and colour. Only the stops themselves are checked, not
        // the blends between them.
        EXPECT_GE(contrast(Palette::onLift(), stop.second), 4.5) << stop.first;
    }
}

TEST(Palette, DarkPalettesAreThoseWithLightInkOnADarkGround) {
    for (const Palette* palette : everyPalette) {
        for (const QColor& ground : {palette->groundTop, palette->groundMid, palette->groundBottom}) {
            // An equality and not an implication: a palette marked dark must have ink lighter than
            // its ground, and one not marked dark must not.
            EXPECT_EQ(luminance(palette->ink) > luminance(ground), palette->isDark);
        }
    }
    EXPECT_TRUE(Palette::dusk().isDark);
    EXPECT_FALSE(Palette::light().isDark);
    EXPECT_TRUE(Palette::dark().isDark);
}

TEST(Palette, BrandColoursAndWashesHoldInEveryAppearance) {
    for (const Palette* palette : everyPalette) {
        // The accent fill is the brand's one colour, the same as the glow under hero surfaces.
        EXPECT_EQ(palette->accentFill, Palette::dusk().accentFill);
        // heroGlow() takes no palette, so the accent fill is tied to one fixed colour; changing it
        // in a single palette fails here.
        EXPECT_EQ(palette->accentFill, Palette::heroGlow());
        // Soft accent washes are fainter than their edges; the sidebar and glass are see-through.
        EXPECT_LT(palette->accentSoft.alphaF(), palette->accentSoftEdge.alphaF());
        EXPECT_LT(palette->sidebar.alphaF(), 1.0F);
        EXPECT_LT(palette->glass.alphaF(), 1.0F);
    }
    // Light glass is nearly opaque white; dusk and dark glass a faint wash.
    EXPECT_GT(Palette::light().glass.alphaF(), 0.5F);
    EXPECT_LT(Palette::dusk().glass.alphaF(), 0.1F);
    EXPECT_LT(Palette::dark().glass.alphaF(), 0.1F);
    // Gradients run from 0 to 1 in order.
    for (const QGradientStops& stops : {Palette::heroGradient(), Palette::liftGradient()}) {
        // ASSERT stops the test here, since taking the first and last stop of an empty list is not
        // allowed.
        ASSERT_GE(stops.size(), 2);
        EXPECT_EQ(stops.constFirst().first, 0.0);
        EXPECT_EQ(stops.constLast().first, 1.0);
        // Starts at 1 because each stop is compared with the one before it. Positions must
        // strictly rise, so two stops may not share one.
        for (qsizetype i = 1; i < stops.size(); ++i) EXPECT_LT(stops[i - 1].first, stops[i].first);
    }
}

// QML draws the gradients stop by stop: every stop in order, and nothing past the last.
TEST(Palettes, GradientsGiveEachStopByIndex) {
    const Palettes palettes;
    const std::pair<PaletteGradient, QGradientStops> gradients[] = {
        {palettes.heroGradient(), Palette::heroGradient()},
        {palettes.liftGradient(), Palette::liftGradient()}};
    for (const auto& [shown, stops] : gradients) {
        for (int i = 0; i < static_cast<int>(stops.size()); ++i) {
            EXPECT_EQ(shown.position(i), stops[i].first) << i;
            EXPECT_EQ(shown.color(i), stops[i].second) << i;
        }
        // The indexes just before the first stop and just after the last one. Both answer position
        // 0 and a transparent colour, so a QML loop that runs one too far draws nothing.
        for (const int outside : {-1, static_cast<int>(stops.size())}) {
            EXPECT_EQ(shown.position(outside), 0.0) << outside;
            EXPECT_EQ(shown.color(outside), QColor(Qt::transparent)) << outside;
        }
    }
}

TEST(Face, SevenStylesAtTheirPixelSizesAndWeights) {
    // Fonts need a GUI application, which the colour tests above do without.
    TestSupport::ensureGuiApplication();
    struct Style {
        QFont font;
        double pixels;
        QFont::Weight weight;
    };
    const Style styles[] = {
        {Face::title(), 21, QFont::DemiBold}, {Face::heading(), 16, QFont::DemiBold},
        {Face::row(), 13.5, QFont::DemiBold}, {Face::body(), 13, QFont::Normal},
        {Face::label(), 12, QFont::Normal},   {Face::micro(), 11, QFont::Normal},
        {Face::caps(), 10, QFont::Bold},
    };
    for (const Style& style : styles) {
        // The row style is 13.5 pixels, which QFont's own whole-number pixel size cannot express;
        // hence the helper and the comparison as doubles.
        EXPECT_NEAR(Face::pixelSize(style.font), style.pixels, 1e-9);
        EXPECT_EQ(style.font.weight(), style.weight);
        EXPECT_EQ(style.font.family(), QStringLiteral("Noto Sans"));
    }
    // The family is installed, so no other face stands in for it.
    EXPECT_EQ(QFontInfo(Face::body()).family(), QStringLiteral("Noto Sans"));
}

// A press shows in one of two ways, never both. Normally the control shrinks to the given scale at
// full opacity; under Reduce Motion it keeps its size and fades to 0.7. A control that is not
// pressed stays at 1 in both.
TEST(Looks, PressShrinksOrDimsUnderReduceMotion) {
    EXPECT_DOUBLE_EQ(Looks::pressScale(true, false, 0.97), 0.97);
    EXPECT_DOUBLE_EQ(Looks::pressOpacity(true, false), 1.0);
    EXPECT_DOUBLE_EQ(Looks::pressScale(true, true, 0.97), 1.0);
    EXPECT_DOUBLE_EQ(Looks::pressOpacity(true, true), 0.7);
    EXPECT_DOUBLE_EQ(Looks::pressScale(false, false, 0.95), 1.0);
    EXPECT_DOUBLE_EQ(Looks::pressOpacity(false, true), 1.0);
}

// The two flags give four looks. The first sets the size, 62 or 48, and the second decides between
// the full look and the faint one, so a circle does not change its size when it becomes available.
TEST(Looks, ActionCircleHasFourLooks) {
    const Palette& p = Palette::light();
    const ActionCircleLook main = Looks::actionCircle(p, true, true);
    EXPECT_EQ(main.diameter, 62);
    EXPECT_TRUE(main.liftFill);
    EXPECT_TRUE(main.glow);
    EXPECT_EQ(main.glyphSize, 21);
    EXPECT_EQ(main.glyph, Palette::onLift());
    EXPECT_EQ(main.title, p.ink);
    EXPECT_EQ(main.titleWeight, QFont::DemiBold);
    EXPECT_DOUBLE_EQ(main.pressScale, 0.95);
    EXPECT_EQ(main.topSpace, 0);
    // The glow may be weaker than the hero glow but has to keep its colour, so hue and opacity are
    // checked apart.
    EXPECT_TRUE(sameHue(main.glowColor, Palette::heroGlow()));
    EXPECT_LT(main.glowColor.alphaF(), 1.0F);

    // A disabled prominent circle keeps its size: half-clear glass with a dashed border.
    const ActionCircleLook waiting = Looks::actionCircle(p, true, false);
    EXPECT_EQ(waiting.diameter, 62);
    EXPECT_FALSE(waiting.liftFill);
    EXPECT_FALSE(waiting.glow);
    EXPECT_TRUE(waiting.dashedBorder);
    EXPECT_EQ(waiting.fill, Looks::scaledOpacity(p.glass, 0.5));
    // Half of the light glass's opacity: 0.36 means the glass itself lies at about 0.72. The
    // tolerance covers the rounding of stored alpha.
    EXPECT_NEAR(waiting.fill.alphaF(), 0.36, 0.005);
    EXPECT_EQ(waiting.glyph, p.inkFaint);
    EXPECT_EQ(waiting.title, p.inkFaint);
    EXPECT_EQ(waiting.titleWeight, QFont::Normal);

    const ActionCircleLook plain = Looks::actionCircle(p, false, true);
    EXPECT_EQ(plain.diameter, 48);
    EXPECT_EQ(plain.fill, p.glass);
    EXPECT_EQ(plain.border, p.glassEdge);
    EXPECT_FALSE(plain.dashedBorder);
    EXPECT_EQ(plain.glyphSize, 17);
    EXPECT_EQ(plain.glyph, p.inkDim);
    EXPECT_EQ(plain.title, p.inkDim);
    EXPECT_DOUBLE_EQ(plain.pressScale, 0.96);
    // Half the difference of the two diameters, (62 - 48) / 2 = 7, so a small circle beside a
    // large one with its top at the same height has its centre level with it.
    EXPECT_EQ(plain.topSpace, 7);

    const ActionCircleLook off = Looks::actionCircle(p, false, false);
    // A disabled plain circle keeps the full glass, unlike the prominent one; only its glyph and
    // title turn faint.
    EXPECT_EQ(off.fill, p.glass);
    EXPECT_EQ(off.glyph, p.inkFaint);
    EXPECT_EQ(off.title, p.inkFaint);

    // Of the four combinations checked only this one enlarges the circle; changing any one of the
    // three flags brings it back to 1.
    EXPECT_DOUBLE_EQ(Looks::actionCircleHoverScale(true, true, false), 1.04);
    EXPECT_DOUBLE_EQ(Looks::actionCircleHoverScale(true, true, true), 1.0);
    EXPECT_DOUBLE_EQ(Looks::actionCircleHoverScale(true, false, false), 1.0);
    EXPECT_DOUBLE_EQ(Looks::actionCircleHoverScale(false, true, false), 1.0);
}

TEST(Looks, PlainPillBrightensOnHoverProminentNever) {
    const Palette& p = Palette::dusk();
    const PillLook rest = Looks::pill(p, false, false);
    const PillLook hover = Looks::pill(p, false, true);
    EXPECT_EQ(rest.fill, p.glass);
    // Hovering multiplies the glass's opacity by 1.6: 0.065 becomes 0.104. The border stays as it
    // is.
    EXPECT_NEAR(hover.fill.alphaF(), 0.065 * 1.6, 0.005);
    EXPECT_EQ(hover.border, rest.border);
    EXPECT_EQ(rest.foreground, p.ink);
    EXPECT_EQ(rest.sidePadding, 15);

    const PillLook prominent = Looks::pill(p, true, false);
    EXPECT_TRUE(prominent.liftFill);
    EXPECT_TRUE(prominent.glow);
    EXPECT_EQ(prominent.foreground, Palette::onLift());
    EXPECT_EQ(prominent.sidePadding, 20);
    EXPECT_TRUE(sameHue(prominent.glowColor, Palette::heroGlow()));
    EXPECT_LT(prominent.glowColor.alphaF(), 1.0F);
    EXPECT_EQ(prominent.titleWeight, QFont::DemiBold);
    const PillLook prominentHover = Looks::pill(p, true, true);
    // The prominent pill is already at full strength, so the hover flag changes neither its fill
    // nor its lift gradient.
    EXPECT_EQ(prominentHover.fill, prominent.fill);
    EXPECT_EQ(prominentHover.liftFill, prominent.liftFill);
    // Opacity never passes fully opaque.
    EXPECT_EQ(Looks::scaledOpacity(Palette::light().glass, 1.6).alphaF(), 1.0F);
}

// Tones are picked by name, and each brings its own symbol and a palette colour, so a banner does
// not rely on colour alone.
TEST(Looks, BannerTonesAndLinkRule) {
    const Palette& p = Palette::dark();
    EXPECT_EQ(Looks::tone(p, "amber").symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(Looks::tone(p, "amber").color, p.amber);
    EXPECT_EQ(Looks::tone(p, "red").symbol, "exclamationmark.circle.fill");
    EXPECT_EQ(Looks::tone(p, "red").color, p.red);
    EXPECT_EQ(Looks::tone(p, "green").symbol, "checkmark.circle.fill");
    EXPECT_EQ(Looks::tone(p, "green").color, p.green);
    // Fill and border carry different opacities, 0.08 and 0.26, so the edge stands out from the
    // wash.
    EXPECT_NEAR(Looks::tone(p, "green").fill.alphaF(), 0.08, 0.005);
    EXPECT_NEAR(Looks::tone(p, "green").border.alphaF(), 0.26, 0.005);

    EXPECT_TRUE(Looks::bannerShowsLink("Fix it"));
    // An empty title means the banner has no link, so none is shown.
    EXPECT_FALSE(Looks::bannerShowsLink(""));
}

// The light palette is the baseline: both dark palettes need a stronger glow, a wider blur and a
// heavier shadow, and they share one glow.
TEST(Looks, HeroShadowsAreStrongerOnDarkPalettes) {
    const HeroLook light = Looks::hero(Palette::light());
    for (const Palette* palette : {&Palette::dusk(), &Palette::dark()}) {
        const HeroLook dark = Looks::hero(*palette);
        EXPECT_GT(dark.glow.alphaF(), light.glow.alphaF());
        EXPECT_GT(dark.glowBlur, light.glowBlur);
        EXPECT_GT(dark.shadow.alphaF(), light.shadow.alphaF());
        EXPECT_EQ(dark.glow, Looks::hero(Palette::dusk()).glow);
    }
    // The glow is the hero glow's colour, the shadow black.
    for (const Palette* palette : everyPalette) {
        const HeroLook look = Looks::hero(*palette);
        // Opacity differs between the palettes, so only the RGB values are compared.
        EXPECT_TRUE(sameHue(look.glow, Palette::heroGlow()));
        EXPECT_TRUE(sameHue(look.shadow, Qt::black));
    }
}

TEST(Looks, SwitchTrackAndPopupFill) {
    for (const Palette* palette : everyPalette) {
        EXPECT_EQ(Looks::switchTrack(*palette, true), palette->accentFill);
        // Off: a faint wash of the ink's tone (light on dark palettes, dark on light ones).
        const QColor off = Looks::switchTrack(*palette, false);
        EXPECT_LT(off.alphaF(), 0.25F);
        // luminance() leaves alpha out and so judges the tone of the wash itself, however faint it
        // is.
        EXPECT_EQ(luminance(off) > 0.5, palette->isDark);
        // Menus and tooltips float over anything, so they are opaque.
        EXPECT_EQ(Looks::popupFill(*palette).alphaF(), 1.0F);
    }
    // The opaque fill is taken from the top of the ground on the dark palette and is plain white
    // on the light one.
    EXPECT_EQ(Looks::popupFill(Palette::dark()), Palette::dark().groundTop);
    EXPECT_EQ(Looks::popupFill(Palette::light()), QColor(Qt::white));
}

TEST(Looks, ASelectedFilterPillLooksAlikeInEveryAppearanceAndTheOthersAreGlass) {
    // Dusk serves as the reference; the loop requires the same two colours from the other
    // palettes, so a selected pill does not depend on the appearance.
    const QColor selectedFill = Looks::filterPillFill(Palette::dusk(), true);
    const QColor selectedText = Looks::filterPillText(Palette::dusk(), true);
    for (const Palette* palette : everyPalette) {
        EXPECT_EQ(Looks::filterPillFill(*palette, true), selectedFill);
        EXPECT_EQ(Looks::filterPillText(*palette, true), selectedText);
        // The pill has colours of its own, so the card contrast test above does not cover its
        // text.
        EXPECT_GE(contrast(selectedText, selectedFill), 4.5);
        EXPECT_EQ(Looks::filterPillFill(*palette, false), palette->glass);
        EXPECT_EQ(Looks::filterPillText(*palette, false), palette->inkDim);
    }
    // Without this the test would also pass if a selected pill looked like the others on dusk.
    EXPECT_NE(selectedFill, Palette::dusk().glass);
}

TEST(Looks, CapsLabelTextIsUpperCaseWhateverItWasGiven) {
    EXPECT_EQ(Looks::caps("Where it watches"), "WHERE IT WATCHES");
    EXPECT_EQ(Looks::caps("ALREADY"), "ALREADY");
    // Upper-casing may lengthen a text: "ß" has no single capital in this mapping and becomes
    // "SS", so six characters turn into seven. Code that maps one character to one would fail
    // here.
    EXPECT_EQ(Looks::caps(QString::fromUtf8("straße")), QString::fromUtf8("STRASSE"));
}

}  // namespace
}  // namespace qv

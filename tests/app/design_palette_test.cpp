// The palettes, the appearance choice, the live-palette rule, the faces and the control looks.

#include <gtest/gtest.h>

#include <QFontInfo>

#include "app/DesignTestApp.h"
#include "design/Appearance.h"
#include "design/Face.h"
#include "design/Looks.h"
#include "design/Palette.h"
#include "design/Palettes.h"

namespace qv {
namespace {

QColor rgba(QRgb rgb, double opacity = 1.0) {
    QColor color = QColor::fromRgb(rgb);
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

TEST(Appearance, OnlyTheThreeLowerCaseNamesMapToChoices) {
    EXPECT_EQ(fromRawValue<Appearance>("dusk"), Appearance::dusk);
    EXPECT_EQ(fromRawValue<Appearance>("light"), Appearance::light);
    EXPECT_EQ(fromRawValue<Appearance>("dark"), Appearance::dark);
    for (const char* other : {"Dusk", "DARK", "", "dim", " light"}) {
        EXPECT_EQ(fromRawValue<Appearance>(other), std::nullopt) << other;
    }
    ASSERT_EQ(allAppearances.size(), 3U);
    EXPECT_EQ(allAppearances[0], Appearance::dusk);
    EXPECT_EQ(allAppearances[1], Appearance::light);
    EXPECT_EQ(allAppearances[2], Appearance::dark);
    EXPECT_EQ(Palettes().appearances(), (QStringList{"dusk", "light", "dark"}));
}

struct PaletteChoice {
    Appearance appearance;
    bool follow;
    bool systemDark;
    const Palette& (*expected)();
};

TEST(Palette, LivePaletteFollowsTheChoiceTable) {
    const PaletteChoice table[] = {
        {Appearance::dusk, false, false, &Palette::dusk}, {Appearance::dusk, false, true, &Palette::dusk},
        {Appearance::dusk, true, false, &Palette::dusk},  {Appearance::dusk, true, true, &Palette::dusk},
        {Appearance::light, false, false, &Palette::light}, {Appearance::light, false, true, &Palette::light},
        {Appearance::light, true, false, &Palette::light},  {Appearance::light, true, true, &Palette::dark},
        {Appearance::dark, false, false, &Palette::dark},   {Appearance::dark, false, true, &Palette::dark},
        {Appearance::dark, true, true, &Palette::dark},     {Appearance::dark, true, false, &Palette::light},
    };
    for (const PaletteChoice& row : table) {
        EXPECT_EQ(&Palette::live(row.appearance, row.follow, row.systemDark), &row.expected())
            << rawValue(row.appearance) << " follow " << row.follow << " dark "
            << row.systemDark;
    }
    // QML passes raw values; an unknown one reads as dusk, the stored choice's fallback.
    const Palettes palettes;
    EXPECT_EQ(palettes.live("light", true, true), Palette::dark());
    EXPECT_EQ(palettes.live("Light", true, true), Palette::dusk());
    EXPECT_EQ(palettes.of("dark"), Palette::dark());
}

TEST(Palette, ThreeAppearancesHaveTheirColours) {
    const Palette& dusk = Palette::dusk();
    const Palette& light = Palette::light();
    const Palette& dark = Palette::dark();

    EXPECT_EQ(dusk.groundTop, rgba(0x1B1F38));
    EXPECT_EQ(light.groundMid, rgba(0xFBF1F3));
    EXPECT_EQ(dark.groundBottom, rgba(0x0B0B0D));
    EXPECT_EQ(dusk.sidebar, rgba(0x06070E, 0.55));
    EXPECT_EQ(light.sidebar, rgba(0xFFFFFF, 0.52));
    EXPECT_EQ(dark.sidebar, rgba(0x000000, 0.42));
    // Light glass is nearly opaque white; dusk and dark a faint wash.
    EXPECT_EQ(light.glass, rgba(0xFFFFFF, 0.72));
    EXPECT_EQ(dusk.glass, rgba(0xFFFFFF, 0.065));
    EXPECT_EQ(dark.glass, rgba(0xFFFFFF, 0.065));
    EXPECT_EQ(light.glassEdge, rgba(0x191733, 0.11));
    EXPECT_EQ(dark.well, rgba(0x000000, 0.34));
    EXPECT_EQ(light.divider, rgba(0x191733, 0.09));
    EXPECT_EQ(dusk.ink, rgba(0xF4F2ED));
    EXPECT_EQ(light.ink, rgba(0x191733));
    EXPECT_EQ(dark.inkDim, rgba(0xA3A3AB));
    EXPECT_EQ(light.inkFaint, rgba(0x6A678C));
    EXPECT_EQ(light.accent, rgba(0x3D4DD4));
    EXPECT_EQ(dusk.accentSoft, rgba(0x8FA5FF, 0.16));
    EXPECT_EQ(light.accentSoftEdge, rgba(0x4E68F0, 0.3));
    EXPECT_EQ(dark.accentSoftEdge, rgba(0x8FA5FF, 0.26));
    EXPECT_EQ(light.green, rgba(0x1E7A34));
    EXPECT_EQ(light.amber, rgba(0xA15300));
    EXPECT_EQ(dark.red, rgba(0xFF6B5E));
    EXPECT_TRUE(dusk.isDark);
    EXPECT_FALSE(light.isDark);
    EXPECT_TRUE(dark.isDark);
    // The accent fill and the glow are one colour everywhere.
    for (const Palette* palette : {&dusk, &light, &dark}) {
        EXPECT_EQ(palette->accentFill, rgba(0x4E68F0));
    }
    EXPECT_EQ(Palette::heroGlow(), rgba(0x4E68F0));
    EXPECT_EQ(Palette::onLift(), rgba(0x141A33));
    const QGradientStops hero = Palette::heroGradient();
    ASSERT_EQ(hero.size(), 3);
    EXPECT_DOUBLE_EQ(hero[1].first, 0.09);
    EXPECT_EQ(hero[1].second, rgba(0x4259E2));
    EXPECT_EQ(Palette::liftGradient().constLast().second, rgba(0x6C82F5));
}

TEST(Face, SevenStylesAtTheirPixelSizesAndWeights) {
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
        EXPECT_NEAR(Face::pixelSize(style.font), style.pixels, 1e-9);
        EXPECT_EQ(style.font.weight(), style.weight);
        EXPECT_EQ(style.font.family(), QStringLiteral("Noto Sans"));
    }
    // The family is installed, so no other face stands in for it.
    EXPECT_EQ(QFontInfo(Face::body()).family(), QStringLiteral("Noto Sans"));
}

TEST(Looks, PressShrinksOrDimsUnderReduceMotion) {
    EXPECT_DOUBLE_EQ(Looks::pressScale(true, false, 0.97), 0.97);
    EXPECT_DOUBLE_EQ(Looks::pressOpacity(true, false), 1.0);
    EXPECT_DOUBLE_EQ(Looks::pressScale(true, true, 0.97), 1.0);
    EXPECT_DOUBLE_EQ(Looks::pressOpacity(true, true), 0.7);
    EXPECT_DOUBLE_EQ(Looks::pressScale(false, false, 0.95), 1.0);
    EXPECT_DOUBLE_EQ(Looks::pressOpacity(false, true), 1.0);
}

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
    EXPECT_EQ(main.glowColor, rgba(0x4E68F0, 0.55));

    // A disabled prominent circle keeps its size: half-clear glass with a dashed border.
    const ActionCircleLook waiting = Looks::actionCircle(p, true, false);
    EXPECT_EQ(waiting.diameter, 62);
    EXPECT_FALSE(waiting.liftFill);
    EXPECT_FALSE(waiting.glow);
    EXPECT_TRUE(waiting.dashedBorder);
    EXPECT_EQ(waiting.fill, Looks::scaledOpacity(p.glass, 0.5));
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
    EXPECT_EQ(plain.topSpace, 7);

    const ActionCircleLook off = Looks::actionCircle(p, false, false);
    EXPECT_EQ(off.fill, p.glass);
    EXPECT_EQ(off.glyph, p.inkFaint);
    EXPECT_EQ(off.title, p.inkFaint);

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
    EXPECT_NEAR(hover.fill.alphaF(), 0.065 * 1.6, 0.005);
    EXPECT_EQ(hover.border, rest.border);
    EXPECT_EQ(rest.foreground, p.ink);
    EXPECT_EQ(rest.sidePadding, 15);

    const PillLook prominent = Looks::pill(p, true, false);
    EXPECT_TRUE(prominent.liftFill);
    EXPECT_TRUE(prominent.glow);
    EXPECT_EQ(prominent.foreground, Palette::onLift());
    EXPECT_EQ(prominent.sidePadding, 20);
    EXPECT_EQ(prominent.glowColor, rgba(0x4E68F0, 0.45));
    EXPECT_EQ(prominent.titleWeight, QFont::DemiBold);
    const PillLook prominentHover = Looks::pill(p, true, true);
    EXPECT_EQ(prominentHover.fill, prominent.fill);
    EXPECT_EQ(prominentHover.liftFill, prominent.liftFill);
    // Opacity never passes fully opaque.
    EXPECT_EQ(Looks::scaledOpacity(Palette::light().glass, 1.6).alphaF(), 1.0F);
}

TEST(Looks, BannerTonesAndLinkRule) {
    const Palette& p = Palette::dark();
    EXPECT_EQ(Looks::tone(p, "amber").symbol, "exclamationmark.triangle.fill");
    EXPECT_EQ(Looks::tone(p, "amber").color, p.amber);
    EXPECT_EQ(Looks::tone(p, "red").symbol, "exclamationmark.circle.fill");
    EXPECT_EQ(Looks::tone(p, "red").color, p.red);
    EXPECT_EQ(Looks::tone(p, "green").symbol, "checkmark.circle.fill");
    EXPECT_EQ(Looks::tone(p, "green").color, p.green);
    EXPECT_NEAR(Looks::tone(p, "green").fill.alphaF(), 0.08, 0.005);
    EXPECT_NEAR(Looks::tone(p, "green").border.alphaF(), 0.26, 0.005);

    EXPECT_TRUE(Looks::bannerShowsLink("Fix it", true));
    EXPECT_FALSE(Looks::bannerShowsLink("Fix it", false));
    EXPECT_FALSE(Looks::bannerShowsLink("", true));
    EXPECT_FALSE(Looks::bannerShowsLink("", false));
}

TEST(Looks, HeroShadowsAreStrongerOnDarkPalettes) {
    const HeroLook dark = Looks::hero(Palette::dusk());
    const HeroLook light = Looks::hero(Palette::light());
    EXPECT_EQ(dark.glow, rgba(0x4E68F0, 0.52));
    EXPECT_EQ(dark.glowBlur, 24);
    EXPECT_EQ(dark.shadow, rgba(0x000000, 0.45));
    EXPECT_EQ(light.glow, rgba(0x4E68F0, 0.4));
    EXPECT_EQ(light.glowBlur, 18);
    EXPECT_EQ(light.shadow, rgba(0x000000, 0.1));
}

TEST(Looks, SwitchTrackAndPopupFill) {
    EXPECT_EQ(Looks::switchTrack(Palette::light(), true), rgba(0x4E68F0));
    EXPECT_EQ(Looks::switchTrack(Palette::light(), false), rgba(0x191733, 0.14));
    EXPECT_EQ(Looks::switchTrack(Palette::dusk(), false), rgba(0xFFFFFF, 0.16));
    EXPECT_EQ(Looks::popupFill(Palette::dark()), Palette::dark().groundTop);
    EXPECT_EQ(Looks::popupFill(Palette::light()), rgba(0xFFFFFF));
}

TEST(Looks, CapsLabelTextIsUpperCaseWhateverItWasGiven) {
    EXPECT_EQ(Looks::caps("Where it watches"), "WHERE IT WATCHES");
    EXPECT_EQ(Looks::caps("ALREADY"), "ALREADY");
    EXPECT_EQ(Looks::caps(QString::fromUtf8("straße")), QString::fromUtf8("STRASSE"));
}

}  // namespace
}  // namespace qv

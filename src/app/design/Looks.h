#pragma once
// Which size, colour and strength each control shows in each of its states: the press style, the
// action circle's four looks, the pill's two, the banner's tones and the small text rules. The QML
// controls only draw what these return, so every state can be checked here without a window.
//
// Thread rules: main thread (a QML singleton); it holds no state.

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "design/Palette.h"

namespace qv {

// The look of an ActionCircle for one palette and pair of flags.
struct ActionCircleLook {
    Q_GADGET
    Q_PROPERTY(double diameter MEMBER diameter CONSTANT)
    Q_PROPERTY(bool liftFill MEMBER liftFill CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(bool dashedBorder MEMBER dashedBorder CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(bool glow MEMBER glow CONSTANT)
    Q_PROPERTY(QColor glowColor MEMBER glowColor CONSTANT)
    Q_PROPERTY(double glyphSize MEMBER glyphSize CONSTANT)
    Q_PROPERTY(QColor glyph MEMBER glyph CONSTANT)
    Q_PROPERTY(QColor title MEMBER title CONSTANT)
    Q_PROPERTY(int titleWeight MEMBER titleWeight CONSTANT)
    Q_PROPERTY(double pressScale MEMBER pressScale CONSTANT)
    Q_PROPERTY(double topSpace MEMBER topSpace CONSTANT)

public:
    double diameter = 48;
    bool liftFill = false;  // filled with the lift gradient (fill then unused)
    QColor fill;
    bool dashedBorder = false;
    QColor border;      // transparent when there is none
    bool glow = false;  // the coloured shadow under the lift fill
    QColor glowColor;   // its colour: the hero glow at 0.55
    double glyphSize = 17;
    QColor glyph;
    QColor title;
    int titleWeight = 400;
    double pressScale = 0.96;
    double topSpace = 7;  // keeps the centres of mixed circles level
};

// The look of a PillButton.
struct PillLook {
    Q_GADGET
    Q_PROPERTY(bool liftFill MEMBER liftFill CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)
    Q_PROPERTY(QColor foreground MEMBER foreground CONSTANT)
    Q_PROPERTY(double sidePadding MEMBER sidePadding CONSTANT)
    Q_PROPERTY(int titleWeight MEMBER titleWeight CONSTANT)
    Q_PROPERTY(bool glow MEMBER glow CONSTANT)
    Q_PROPERTY(QColor glowColor MEMBER glowColor CONSTANT)

public:
    bool liftFill = false;
    QColor fill;
    QColor border;
    QColor foreground;
    double sidePadding = 15;
    int titleWeight = 400;
    bool glow = false;
    QColor glowColor;  // the hero glow at 0.45
};

// The symbol and colour of a banner tone.
struct ToneLook {
    Q_GADGET
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT)
    Q_PROPERTY(QColor color MEMBER color CONSTANT)
    Q_PROPERTY(QColor fill MEMBER fill CONSTANT)
    Q_PROPERTY(QColor border MEMBER border CONSTANT)

public:
    QString symbol;
    QColor color;
    QColor fill;    // the tone at 0.08
    QColor border;  // the tone at 0.26
};

// The two shadows under the hero surface: a coloured glow and a dark shadow, both stronger on
// dark palettes.
struct HeroLook {
    Q_GADGET
    Q_PROPERTY(QColor glow MEMBER glow CONSTANT)
    Q_PROPERTY(double glowBlur MEMBER glowBlur CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)

public:
    QColor glow;  // offset 10 downwards
    double glowBlur = 18;
    QColor shadow;  // black, offset 2 downwards, blur 5
};

class Looks final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Looks(QObject* parent = nullptr);

    // Press style: a pressed control shrinks to `scale`, or, under Reduce Motion, keeps its size
    // and dims to 0.7.
    Q_INVOKABLE static double pressScale(bool pressed, bool reduceMotion, double scale);
    Q_INVOKABLE static double pressOpacity(bool pressed, bool reduceMotion);

    Q_INVOKABLE static qv::ActionCircleLook actionCircle(const qv::Palette& palette, bool prominent,
                                                         bool enabled);
    // An enabled circle grows to 1.04 while hovered, unless motion is reduced.
    Q_INVOKABLE static double actionCircleHoverScale(bool hovering, bool enabled,
                                                     bool reduceMotion);

    // Hovering brightens a plain pill's fill (its opacity times 1.6); a prominent one never
    // changes.
    Q_INVOKABLE static qv::PillLook pill(const qv::Palette& palette, bool prominent,
                                         bool hovering);

    Q_INVOKABLE static qv::HeroLook hero(const qv::Palette& palette);

    // "amber", "red" or "green"; any other text reads as amber.
    Q_INVOKABLE static qv::ToneLook tone(const qv::Palette& palette, const QString& tone);
    // A banner shows its link only when the link has a label.
    Q_INVOKABLE static bool bannerShowsLink(const QString& actionLabel);

    // The track of a switch: the accent fill while on, else a faint wash of the ink's tone.
    Q_INVOKABLE static QColor switchTrack(const qv::Palette& palette, bool on);
    // The opaque fill of menus and tooltips, which float over any surface.
    Q_INVOKABLE static QColor popupFill(const qv::Palette& palette);
    // A filter pill's colours: a selected pill is filled with the light end of the lift gradient
    // (the same in every appearance) under text in the colour on lift; the others are glass with
    // a border, under dimmed ink.
    Q_INVOKABLE static QColor filterPillFill(const qv::Palette& palette, bool selected);
    Q_INVOKABLE static QColor filterPillText(const qv::Palette& palette, bool selected);

    // The colour with its opacity multiplied by `factor` (capped at fully opaque).
    Q_INVOKABLE static QColor scaledOpacity(const QColor& color, double factor);
    // A caption's text as shown: upper case, whatever case it was given.
    Q_INVOKABLE static QString caps(const QString& text);

    // The document stack: back page `depth` (1 the nearer, 2 the farther) shows while at least
    // `depth` + 1 files wait; its white is 0.34 and 0.16 opaque on dark palettes, 0.82 and 0.62 on
    // light ones.
    Q_INVOKABLE static bool showsBackPage(int depth, int queueDepth);
    Q_INVOKABLE static double backPageOpacity(const qv::Palette& palette, int depth);
};

}  // namespace qv

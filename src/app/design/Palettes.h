#pragma once
// The palettes as QML sees them: the three constants and the shared brand colours. Appearances
// are passed as their raw values; a text that names no appearance reads as dusk, the stored
// choice's fallback. (The live palette is the application's Appearance's.)
//
// Thread rules: main thread (a QML singleton); it holds no state.

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include "design/Palette.h"
#include "design/PaletteGradient.h"

namespace qv {

class Palettes final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qv::Palette dusk READ dusk CONSTANT)
    Q_PROPERTY(qv::Palette light READ light CONSTANT)
    Q_PROPERTY(qv::Palette dark READ dark CONSTANT)
    Q_PROPERTY(QStringList appearances READ appearances CONSTANT)
    Q_PROPERTY(qv::PaletteGradient heroGradient READ heroGradient CONSTANT)
    Q_PROPERTY(qv::PaletteGradient liftGradient READ liftGradient CONSTANT)
    Q_PROPERTY(QColor heroGlow READ heroGlow CONSTANT)
    Q_PROPERTY(QColor onLift READ onLift CONSTANT)

public:
    explicit Palettes(QObject* parent = nullptr);

    Palette dusk() const { return Palette::dusk(); }
    Palette light() const { return Palette::light(); }
    Palette dark() const { return Palette::dark(); }
    // The raw values in the order the choices are offered: dusk, light, dark.
    QStringList appearances() const;
    PaletteGradient heroGradient() const { return {Palette::heroGradient()}; }
    PaletteGradient liftGradient() const { return {Palette::liftGradient()}; }
    QColor heroGlow() const { return Palette::heroGlow(); }
    QColor onLift() const { return Palette::onLift(); }

    // The palette named by `appearance`.
    Q_INVOKABLE qv::Palette of(const QString& appearance) const;
};

// The appearance a stored raw value names, dusk for any other text.
AppearanceChoice appearanceOrDusk(const QString& rawValue);

}  // namespace qv

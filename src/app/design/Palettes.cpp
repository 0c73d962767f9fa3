/*
 * Translates between the appearance names QML passes as text and the enum that selects a Palette,
 * which is returned as a copy.
 */
#include "design/Palettes.h"

namespace qv {

AppearanceChoice appearanceOrDusk(const QString& rawValue) {
    return fromRawValue<AppearanceChoice>(rawValue.toStdString()).value_or(AppearanceChoice::dusk);
}

Palettes::Palettes(QObject* parent) : QObject(parent) {}

QStringList Palettes::appearances() const {
    QStringList names;
    for (const AppearanceChoice choice : allAppearanceChoices) {
        const auto raw = rawValue(choice);
        // The length is passed explicitly, so the conversion does not depend on a terminating
        // null.
        names.append(QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())));
    }
    return names;
}

Palette Palettes::of(const QString& appearance) const {
    return Palette::of(appearanceOrDusk(appearance));
}

}  // namespace qv

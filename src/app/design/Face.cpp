#include "design/Face.h"

// Qt Quick turns a font's point size into pixels with this DPI; sizing through it is the only
// way to reach fractional pixel sizes, since QFont::setPixelSize takes whole pixels.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace qv {

Face::Face(QObject* parent) : QObject(parent) {}

QFont Face::system(double pixels, int weight) {
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(pixels * 72.0 / qt_defaultDpiY());
    font.setWeight(static_cast<QFont::Weight>(weight));
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont Face::tracked(const QFont& font, double pixels) {
    QFont spaced = font;
    spaced.setLetterSpacing(QFont::AbsoluteSpacing, pixels);
    return spaced;
}

double Face::pixelSize(const QFont& font) { return font.pointSizeF() * qt_defaultDpiY() / 72.0; }

QFont Face::title() {
    static const QFont font = system(21, QFont::DemiBold);
    return font;
}

QFont Face::heading() {
    static const QFont font = system(16, QFont::DemiBold);
    return font;
}

QFont Face::row() {
    static const QFont font = system(13.5, QFont::DemiBold);
    return font;
}

QFont Face::body() {
    static const QFont font = system(13);
    return font;
}

QFont Face::label() {
    static const QFont font = system(12);
    return font;
}

QFont Face::micro() {
    static const QFont font = system(11);
    return font;
}

QFont Face::caps() {
    static const QFont font = system(10, QFont::Bold);
    return font;
}

}  // namespace qv

/*
 * Paints the tray picture afresh for each size instead of scaling one image. `icon` calls `render`
 * per size; `render` picks the tint, has `markImage` supply the mark through its chain of
 * fallbacks, and paints the dot on top. Measures are in units of one eighteenth of the side, so
 * the proportions hold from size to size. Nothing is cached: a change of state or ink takes a new
 * call.
 */
#include "shell/TrayGlyph.h"

#include <QPainter>
#include <QPainterPath>

#include "design/BrandMark.h"
#include "design/SymbolIcons.h"

namespace qv::trayGlyph {
namespace {

constexpr double unitsPerSide = 18;
constexpr double markWidth = 15;
constexpr double dotSide = 6;

// The last resort when neither the mark nor the fallback symbol can be drawn: an open tray.
QImage drawnTray(QSize size, const QColor& tint) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = size.width(), h = size.height();
    QPainterPath tray;
    tray.moveTo(0.08 * w, 0.45 * h);
    tray.lineTo(0.08 * w, 0.92 * h);
    tray.lineTo(0.92 * w, 0.92 * h);
    tray.lineTo(0.92 * w, 0.45 * h);
    // The pen is at least one pixel wide: at a width of 8 the factor alone would give 0.96.
    painter.setPen(QPen(tint, std::max(1.0, 0.12 * w), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tray);
    painter.fillRect(QRectF(0.3 * w, 0.1 * h, 0.4 * w, 0.5 * h), tint);
    return image;
}

QImage markImage(const QString& templatePath, QSize size, const QColor& tint) {
    QImage mark = BrandMarks::render(templatePath, size, tint);
    if (mark.isNull()) {
        const int side = std::min(size.width(), size.height());
        mark = SymbolIcons::render(QString::fromLatin1(BrandMarks::fallbackSymbol),
                                   QSize(side, side), tint);
    }
    if (mark.isNull()) mark = drawnTray(size, tint);
    return mark;
}

bool namesDarkPanelDesktop(const QString& currentDesktop) {
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString trimmed = name.trimmed();
        // Whole names are compared, whatever their case: “ubuntu:GNOME” matches by its second
        // name, “KDE” doesn't, and an empty value gives false.
        if (trimmed.compare(QLatin1String("GNOME"), Qt::CaseInsensitive) == 0 ||
            trimmed.compare(QLatin1String("Unity"), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

QColor amber() { return QColor::fromRgbF(1.0f, 180.0f / 255, 84.0f / 255); }

QColor red() { return QColor(0xFF, 0x3B, 0x30); }

QColor panelInk(bool systemIsDark, const QString& currentDesktop) {
    if (systemIsDark || namesDarkPanelDesktop(currentDesktop)) return QColor(255, 255, 255, 235);
    return QColor(0, 0, 0, 217);
}

QImage render(const QString& templatePath, int waiting, bool watching, const QColor& panelInk,
              int pixels) {
    QImage glyph(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    // A size of zero or less gives a null image, on which a painter can't begin.
    if (pixels <= 0) return glyph;
    const double unit = pixels / unitsPerSide;
    const QColor tint = watching ? panelInk : amber();
    // At 24 pixels a unit is 1.33 pixels, so the mark's frame starts at 2, is 20 wide and 24 high.
    const QRectF markFrame((unitsPerSide - markWidth) / 2 * unit, 0, markWidth * unit, pixels);

    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QImage mark = markImage(
        templatePath, QSize(qRound(markFrame.width()), qRound(markFrame.height())), tint);
    painter.drawImage(markFrame, mark);
    if (waiting > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(red());
        // At 24 pixels the frame ends at 22, so the dot starts at 15.33 across and 16 down with a
        // side of 8, and its right edge, 23.33, stays inside the image.
        painter.drawEllipse(QRectF(markFrame.right() - (dotSide - 1) * unit,
                                   markFrame.bottom() - dotSide * unit, dotSide * unit,
                                   dotSide * unit));
    }
    return glyph;
}

QIcon icon(const QString& templatePath, int waiting, bool watching, const QColor& panelInk) {
    QIcon icon;
    for (const int pixels : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(QPixmap::fromImage(render(templatePath, waiting, watching, panelInk, pixels)));
    return icon;
}

}  // namespace qv::trayGlyph

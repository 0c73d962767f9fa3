/*
 * Rasterises an SVG template onto a transparent image, then hands it to SymbolIcons for colouring.
 */
#include "design/BrandMark.h"

#include <QPainter>
#include <QSvgRenderer>

#include "design/SymbolIcons.h"

namespace qv::BrandMarks {

bool available(const QString& templatePath) { return QSvgRenderer(templatePath).isValid(); }

QImage render(const QString& templatePath, QSize size, const QColor& color) {
    QSvgRenderer renderer(templatePath);
    if (!renderer.isValid() || size.isEmpty()) return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with uninitialised pixels.
    image.fill(Qt::transparent);
    // A 50 by 100 template in a 40 by 40 image becomes 20 by 40, starting at x = 10.
    QSizeF fitted = renderer.defaultSize().toSizeF().scaled(size.toSizeF(), Qt::KeepAspectRatio);
    const QRectF frame((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2,
                       fitted.width(), fitted.height());
    {
        // The inner scope ends painting before the image is passed on.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, frame);
    }
    return SymbolIcons::tinted(image, color);
}

}  // namespace qv::BrandMarks

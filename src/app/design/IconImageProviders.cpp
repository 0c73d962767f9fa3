/*
 * Turns the id part of an image URL into a drawn image. Each provider decodes its id, settles the
 * pixel size through `sizeOrDefault` and returns through `deliver`, which also reports the real
 * size to the caller. An id that cannot be split or a theme icon that is not there yields a null
 * image.
 */
#include "design/IconImageProviders.h"

#include <QIcon>

#include "design/BrandMark.h"
#include "design/SymbolIcons.h"

namespace qv {
namespace {

QSize sizeOrDefault(const QSize& requested) {
    // One missing side copies the other: 32 x 0 becomes 32 x 32. When neither is positive, both
    // stay unusable and the default applies.
    const int width = requested.width() > 0 ? requested.width() : requested.height();
    const int height = requested.height() > 0 ? requested.height() : requested.width();
    return width > 0 && height > 0 ? QSize(width, height) : QSize(64, 64);
}

QImage deliver(const QImage& image, QSize* size) {
    if (size) *size = image.size();
    return image;
}

}  // namespace

SymbolImageProvider::SymbolImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage SymbolImageProvider::requestImage(const QString& id, QSize* size,
                                         const QSize& requestedSize) {
    // The last slash is the divider, so a symbol name may itself hold slashes: "a/b/#FF102030"
    // splits into "a/b" and "#FF102030".
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return deliver({}, size);
    const QColor color = QColor::fromString(id.mid(slash + 1));
    return deliver(SymbolIcons::render(id.left(slash), sizeOrDefault(requestedSize), color), size);
}

ThemeIconImageProvider::ThemeIconImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image) {}

QImage ThemeIconImageProvider::requestImage(const QString& id, QSize* size,
                                            const QSize& requestedSize) {
    if (!QIcon::hasThemeIcon(id)) return deliver({}, size);
    // A pixmap can come out smaller than asked for, which is why `deliver` reports the image's own
    // size and not the requested one.
    return deliver(QIcon::fromTheme(id).pixmap(sizeOrDefault(requestedSize)).toImage(), size);
}

BrandImageProvider::BrandImageProvider(QString templatePath)
    : QQuickImageProvider(QQuickImageProvider::Image), templatePath_(std::move(templatePath)) {}

QImage BrandImageProvider::requestImage(const QString& id, QSize* size,
                                        const QSize& requestedSize) {
    // The whole id is the colour here; the template was fixed at construction.
    return deliver(
        BrandMarks::render(templatePath_, sizeOrDefault(requestedSize), QColor::fromString(id)),
        size);
}

}  // namespace qv

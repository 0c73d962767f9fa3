#pragma once
// The symbol names the views use, mapped in this one table onto the freedesktop symbolic icons
// of the icon theme the application sets (Adwaita), or onto Breeze's icon of the shape Adwaita
// lacks, and drawn tinted in one colour. Both sets' glyphs are single-colour artwork (or drawn as
// one colour), so tinting keeps only their shape.
//
// Thread rules: main thread (Qt's theme icon loader is not safe elsewhere); `installIconTheme`
// before the first icon is drawn.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace qv::SymbolIcons {

// Every symbol name of the table, in table order.
QStringList names();
// The icon a symbol name is drawn with (its name, or its file below its set's folder); empty for
// a name the table lacks.
QString themeIconName(const QString& symbol);
// The symbol drawn at `size` device pixels in `color` (its alpha respected); a null image when
// the name is not in the table or its icon is not installed.
QImage render(const QString& symbol, QSize size, const QColor& color);

// Sets the icon theme explicitly, with hicolor as its fallback, so the same icons are found on
// every desktop and in headless runs (which have no desktop to ask).
void installIconTheme();

// `image` with every pixel's colour replaced by `color`, keeping the pixel's coverage.
QImage tinted(const QImage& image, const QColor& color);

}  // namespace qv::SymbolIcons

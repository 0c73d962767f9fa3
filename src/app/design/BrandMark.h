#pragma once
// The product's mark: one template image (only its coverage counts) drawn in whatever colour a
// view or the tray item asks for. Its frame is 771/905 as wide as it is high.
//
// Thread rules: any thread (each call renders afresh from the shared renderer's file).

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

namespace qv::BrandMarks {

// Width over height of the mark's frame.
inline constexpr double aspect = 771.0 / 905.0;
// The resource the application ships the mark in.
inline constexpr const char* resourcePath = ":/quorvantel/brand/WendixMarkTemplate.svg";
// The symbol drawn in place of the mark when its resource is missing.
inline constexpr const char* fallbackSymbol = "tray.full.fill";

// The mark from the template at `templatePath`, fitted into `size` keeping its aspect ratio and
// centred, in `color`. A null image when the template is missing or cannot be read.
QImage render(const QString& templatePath, QSize size, const QColor& color);

// Whether the template at `templatePath` can be read.
bool available(const QString& templatePath);

}  // namespace qv::BrandMarks

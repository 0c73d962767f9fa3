#pragma once
// The tray item's picture: the brand mark in one of three looks. Watching with nothing waiting:
// the mark in the panel's ink, like the other tray icons. Files waiting: the same mark with a red
// dot in its lower right corner. Not watching: the mark in amber (with the dot when files wait).
//
// The mark's frame is 15 x 18 units, centred in a square of 18 x 18 units (tray cells are
// square), so the 6-unit dot, which reaches one unit past the mark's right edge, stays whole.
// Without the mark's template the brand's fallback symbol is drawn in its place, and without that
// a plain rounded tray, so the item never ends up without a picture.
//
// Thread rules: main thread (the fallback symbol comes from Qt's icon theme).

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace qv::trayGlyph {

// The fixed colours of the glyph.
QColor amber();  // not watching
QColor red();    // the waiting dot

// The ink of tray icons on the desktop's panel: light on a dark panel, dark on a light one. The
// panel is dark when the system is in dark mode, and on GNOME and Unity, whose top bar is dark in
// both modes. `currentDesktop` is XDG_CURRENT_DESKTOP (names separated by colons).
QColor panelInk(bool systemIsDark, const QString& currentDesktop);

// The glyph as a square image of `pixels` x `pixels`, drawn from the template at `templatePath`.
QImage render(const QString& templatePath, int waiting, bool watching, const QColor& panelInk,
              int pixels);

// The glyph at the sizes tray hosts ask for.
QIcon icon(const QString& templatePath, int waiting, bool watching, const QColor& panelInk);

}  // namespace qv::trayGlyph

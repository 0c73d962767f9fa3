#pragma once
// Asks the desktop to draw a window's frame (its title bar) dark or light. On X11 this is the
// `_GTK_THEME_VARIANT` property, which GNOME's and other GTK-based window managers read; other
// window systems offer an application no such choice, and nothing happens there.
//
// Thread rules: main thread.

class QWindow;

namespace qv {

void setDarkDecoration(QWindow& window, bool dark);

}  // namespace qv

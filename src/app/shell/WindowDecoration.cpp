/*
 * Writes a theme hint as an X11 property of a window through Qt's own connection, and returns
 * without effect on another platform or when an atom can't be had.
 */
#include "shell/WindowDecoration.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace qv {
namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    // The 0 has the server create the atom if it doesn't exist, so `XCB_ATOM_NONE` means that the
    // request failed.
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (reply == nullptr) return XCB_ATOM_NONE;
    const xcb_atom_t found = reply->atom;
    // xcb allocates the reply and leaves freeing it to the caller.
    std::free(reply);
    return found;
}

}  // namespace

void setDarkDecoration(QWindow& window, bool dark) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return;
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t variant = atom(connection, "_GTK_THEME_VARIANT");
    const xcb_atom_t utf8 = atom(connection, "UTF8_STRING");
    if (variant == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    const char* value = dark ? "dark" : "light";
    // With format 8 the length counts bytes, 4 for “dark”, without the closing zero.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                        variant, utf8, 8, static_cast<std::uint32_t>(std::strlen(value)), value);
    // xcb buffers requests; without a flush this one could wait there until later traffic.
    xcb_flush(connection);
}

}  // namespace qv

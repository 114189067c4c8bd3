#include "NativeTitle.h"

#include <xcb/xcb.h>

#include <QApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>

// Qt fills an empty title with the application's name on X11; a window without a caption
// must show none, so the name properties are taken off the native window again.
void ClearNativeTitle(QWidget& window) {
    if (!window.isWindow() || !window.testAttribute(Qt::WA_WState_Created)) return;
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return;
    xcb_connection_t* c = x11->connection();
    if (!c) return;
    // The two names are asked for together and kept: one wait for the X server per run
    // instead of two each time the title is cleared.
    static xcb_connection_t* asked = nullptr;
    static xcb_atom_t atoms[2] = {XCB_ATOM_NONE, XCB_ATOM_NONE};
    if (asked != c) {
        asked = c;
        const char* names[2] = {"_NET_WM_NAME", "WM_NAME"};
        xcb_intern_atom_cookie_t cookies[2];
        for (int i = 0; i < 2; ++i)
            cookies[i] = xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(names[i])), names[i]);
        for (int i = 0; i < 2; ++i) {
            xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c, cookies[i], nullptr);
            atoms[i] = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
            free(reply);
        }
    }
    for (xcb_atom_t atom : atoms)
        if (atom != XCB_ATOM_NONE) xcb_delete_property(c, static_cast<xcb_window_t>(window.winId()), atom);
    xcb_flush(c);
}

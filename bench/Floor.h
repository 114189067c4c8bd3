// What the floors (bare-window, bare-drag, drawn-drag, bare-prompt: plain Qt programs the
// program is compared with) share: a window where the main window stands, as large as its
// client area, and what a drag floor tells the driving client on standard output, as the
// program does.
#pragma once

#include <QWidget>
#include <cstdio>

// Shows the floor's window at the main window's place and size.
inline void ShowAsTheMainWindow(QWidget& window) {
    window.move(208, 71);
    window.resize(640, 535);
    window.show();
}

// Where to press to carry the child ("grab", its middle on the screen) and where the child
// is in the window ("frame").
inline void TellWhereTheChildIs(const QWidget& window, const QWidget& child) {
    const QPoint grab = window.mapToGlobal(child.geometry().center());
    std::printf("grab %d %d\nframe %d %d %d %d\n", grab.x(), grab.y(), child.x(), child.y(), child.width(),
                child.height());
    std::fflush(stdout);
}

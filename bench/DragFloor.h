// What a drag floor (bare-drag, drawn-drag) tells the driving client on standard output, as
// the program does: where to press to carry the child ("grab", its middle on the screen)
// and where the child is in the window ("frame").
#pragma once

#include <QWidget>
#include <cstdio>

inline void TellWhereTheChildIs(const QWidget& window, const QWidget& child) {
    const QPoint grab = window.mapToGlobal(child.geometry().center());
    std::printf("grab %d %d\nframe %d %d %d %d\n", grab.x(), grab.y(), child.x(), child.y(), child.width(),
                child.height());
    std::fflush(stdout);
}

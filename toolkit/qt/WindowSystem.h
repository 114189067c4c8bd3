// Which window system Qt runs the program on.
#pragma once

class QString;

// Whether Qt's platform of that name (QGuiApplication::platformName(), or QT_QPA_PLATFORM)
// is Wayland, whichever of its plugins draws (wayland, wayland-egl, ...).
bool IsWaylandPlatform(const QString& platform);

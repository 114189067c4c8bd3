/*
 * Tells Wayland from other platforms by the name's prefix alone.
 */
#include "WindowSystem.h"

#include <QString>

// The match is case-sensitive; an empty name or "xcb;wayland" gives false.
bool IsWaylandPlatform(const QString& platform) { return platform.startsWith(QLatin1String("wayland")); }

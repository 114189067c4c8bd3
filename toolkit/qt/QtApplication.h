// The backend's application: the connection to the window system, the event loop, and
// the services the core handed over when it started.
#pragma once

#include <functional>
#include <string>

#include "Backend.h"

class QString;

// The core's services, as Backend::Initialize was given them.
const TCoreServices& Core();

// Whether Qt's platform of that name (QGuiApplication::platformName(), or QT_QPA_PLATFORM)
// is Wayland, whichever of its plugins draws (wayland, wayland-egl, ...).
bool IsWaylandPlatform(const QString& platform);

// The line said when the window system cannot be reached, naming the display tried, from
// the environment Qt chooses its platform by (`environment` reads a variable, or nullptr).
std::string NoDisplayMessage(const std::function<const char*(const char*)>& environment);

// The line said when the display the program runs on goes away (Qt's platform name, and
// the environment that named the display).
std::string LostDisplayMessage(const std::string& platform,
                               const std::function<const char*(const char*)>& environment);

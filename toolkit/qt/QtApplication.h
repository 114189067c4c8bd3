// The backend's application: the connection to the window system and the event loop, and
// the lines said when that connection cannot be made or is lost.
#pragma once

#include <functional>
#include <string>

#include "Backend.h"

// The line said when the window system cannot be reached, naming the display tried, from
// the environment Qt chooses its platform by (`environment` reads a variable, or nullptr).
std::string NoDisplayMessage(const std::function<const char*(const char*)>& environment);

// The line said when the display the program runs on goes away (Qt's platform name, and
// the environment that named the display).
std::string LostDisplayMessage(const std::string& platform, const std::function<const char*(const char*)>& environment);

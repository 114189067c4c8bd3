// The services the core handed the backend when it started, for every part of the backend.
#pragma once

#include "Backend.h"

// The core's services, as Backend::Initialize was given them.
const TCoreServices& Core();

// Keeps the core's services for the run; Backend::Initialize is its one caller.
void KeepCoreServices(TCoreServices core);

// Classroom Map's identity on the system, handed to the toolkit at start-up.
#pragma once

#include "ProgramIdentity.h"

inline const TProgramIdentity kClassroomMapIdentity{"classroom-map", "example.c_seed_b327376c.ClassroomMap"};

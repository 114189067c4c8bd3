// Who the program is to the system it runs on. The program hands it to the toolkit before
// the application is initialised; the toolkit and its backend only read it.
#pragma once

#include <string>

struct TProgramIdentity {
    // The program's name on the system: its command, and the folder of its data files
    // under each XDG data folder.
    std::string Name;
    // Its desktop entry's file name without ".desktop": the application id the desktop
    // knows the running program by.
    std::string DesktopFileName;
};

void SetProgramIdentity(TProgramIdentity identity);
// Empty fields until the program has set it.
const TProgramIdentity& ProgramIdentity();

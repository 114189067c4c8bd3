// What the Windows backend's files share: the core's services and the hidden application
// window, which carries the program's title and icon and owns its other windows.
#pragma once

#include <windows.h>

#include <string>

#include "Backend.h"

const TCoreServices& Core();
// The hidden application window; created by Backend::Initialize.
HWND ApplicationWindow();
// The program's icon from its resources, at the system's size for `metric` (SM_CXICON,
// SM_CXSMICON).
HICON ApplicationIcon(int metric);
// The window that has the keyboard focus while a modal box shows: where it goes back to.
HWND ActiveWindowOfProgram();
// Drops the keyboard and mouse input waiting for the program, and the input given before
// now that is still on its way: what came with the answer to a box (a click on Add sent
// with the Return) must not start anything before the box's caller has the answer.
void DropPendingInput();
// The message is input given before the last box had its answer, or in the same tick of the
// clock: it is not delivered.
bool CameWhileHeld(const MSG& message);
// The main window is minimised: it goes, and the program stays as its taskbar entry.
void MinimizeApplication();
// The main window shows for the first time, as `command` says (SW_SHOWNORMAL,
// SW_SHOWMAXIMIZED or SW_SHOWMINNOACTIVE): so does the taskbar entry.
void ShowApplication(int command);
// The window the taskbar entry stands for (restoring the entry restores it, a box's owner
// falls back to it): the main window from its first showing, nullptr once it is destroyed.
void SetMainWindow(HWND main);
HWND MainWindowHandle();
// Says the message on standard error, where the program has one, in one line under the
// program's name.
void SayLine(const std::string& message);
// Says the message and ends the program at once with 1: nothing more runs, not even the
// clean-up of the forms.
[[noreturn]] void EndWithLine(const std::string& message);
// GetMessage failed: the program cannot go on without its messages, and ends so.
[[noreturn]] void EndWhenMessagesFail();

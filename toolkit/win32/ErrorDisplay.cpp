// The error display: the system's message box with the stop icon, owned by the application
// window and captioned with its title.
#include <windows.h>

#include "Backend.h"
#include "Win32Application.h"
#include "Win32Text.h"

namespace Backend {

void ShowErrorBox(const std::string&, const std::string& text) {
    HWND owner = ApplicationWindow();
    // The caption is the title as the application window holds it (at most 255 characters).
    wchar_t caption[256] = L"";
    GetWindowTextW(owner, caption, 256);
    HWND focus = GetFocus();
    HWND active = ActiveWindowOfProgram();
    // Modal over every window of the program, not only over its owner.
    MessageBoxW(owner, Widen(text).c_str(), caption, MB_OK | MB_ICONERROR | MB_TASKMODAL);
    if (active && IsWindow(active)) SetActiveWindow(active);
    if (focus && IsWindow(focus)) SetFocus(focus);
}

}  // namespace Backend

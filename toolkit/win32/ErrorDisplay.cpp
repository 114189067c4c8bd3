// The error display: the system's message box with the stop icon, owned by the application
// window and captioned with its title.
#include <windows.h>

#include <vector>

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
    // Modal over every window of the program, not only over its owner: the others take no
    // input until it is closed.
    std::vector<HWND> disabled;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM list) -> BOOL {
            if (window != ApplicationWindow() && IsWindowVisible(window) && IsWindowEnabled(window))
                reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&disabled));
    for (HWND window : disabled) EnableWindow(window, FALSE);
    // A message box opens in the middle of its owner's monitor. The application window has
    // no size and stays where it was made, on the first monitor; it is put at the middle of
    // the window the user is working in, so that the box opens over the program, on the
    // monitor where that window is.
    if (active && active != owner && !IsIconic(owner)) {
        RECT at{};
        GetWindowRect(active, &at);
        SetWindowPos(owner, nullptr, at.left + (at.right - at.left) / 2, at.top + (at.bottom - at.top) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    MessageBoxW(owner, Widen(text).c_str(), caption, MB_OK | MB_ICONERROR);
    DropPendingInput();
    for (HWND window : disabled)
        if (IsWindow(window)) EnableWindow(window, TRUE);
    if (active && IsWindow(active)) SetActiveWindow(active);
    if (focus && IsWindow(focus)) SetFocus(focus);
}

}  // namespace Backend

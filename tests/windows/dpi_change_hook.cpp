// Loaded by Windows into Classroom Map's process for tests/windows/dpi-change: on the message
// that program sends, tells the window what Windows tells a window moved to a monitor of
// another density (WM_DPICHANGED, with the place the system would suggest), from the
// window's own thread, as Windows does. Wine 8 gives every monitor one density and never
// sends it itself.
#include <windows.h>

namespace {

HHOOK gHook = nullptr;

// The place Windows suggests: the same top-left corner, the size scaled by the densities.
void ChangeDensity(HWND window, int from, int to) {
    RECT at{};
    GetWindowRect(window, &at);
    RECT suggested{at.left, at.top, at.left + MulDiv(at.right - at.left, to, from),
                   at.top + MulDiv(at.bottom - at.top, to, from)};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(to, to), reinterpret_cast<LPARAM>(&suggested));
}

}  // namespace

// Called in the window's thread before the window is given each message sent to it: the
// sender's SendMessage returns once the window has been told.
extern "C" __declspec(dllexport) LRESULT CALLBACK DensityHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT change = RegisterWindowMessageW(L"ClassroomMapTestDensityChange");
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && message->message == change)
        ChangeDensity(message->hwnd, LOWORD(message->wParam), HIWORD(message->wParam));
    return CallNextHookEx(gHook, code, wParam, lParam);
}

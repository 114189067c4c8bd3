// Loaded by Windows into Classroom Map's process for tests/windows/dpi-change: on the message
// that program posts, tells the window what Windows tells a window moved to a monitor of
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

extern "C" __declspec(dllexport) LRESULT CALLBACK DensityHook(int code, WPARAM wParam, LPARAM lParam) {
    static const UINT change = RegisterWindowMessageW(L"ClassroomMapTestDensityChange");
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == change) {
        message->message = WM_NULL;  // the window itself never sees the request
        ChangeDensity(message->hwnd, LOWORD(message->wParam), HIWORD(message->wParam));
    }
    return CallNextHookEx(gHook, code, wParam, lParam);
}

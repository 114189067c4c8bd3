// Moves a window of Classroom Map to "a monitor of another density" under Wine, which has
// one density for every monitor: its hook (dpi-change-hook.dll, beside this program) is
// put into the window's thread, and the window is told WM_DPICHANGED there, with the place
// Windows would suggest (the same corner, the size scaled).
// Usage: dpi-change CLASS FROM TO      e.g. dpi-change ClassroomMapForm 96 192
// CLASS is a window class of the program (ClassroomMapForm, the main window;
// ClassroomMapPrompt, the prompt). Exit status 1 when there is no such window or hook.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: dpi-change CLASS FROM TO\n");
        return 1;
    }
    HWND window = FindWindowW(argv[1], nullptr);
    if (!window) {
        std::fprintf(stderr, "dpi-change: no window of that class\n");
        return 1;
    }
    const int from = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
    const int to = static_cast<int>(std::wcstol(argv[3], nullptr, 10));
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring hookPath = path;
    hookPath = hookPath.substr(0, hookPath.find_last_of(L"\\/") + 1) + L"dpi-change-hook.dll";
    HMODULE module = LoadLibraryW(hookPath.c_str());
    // Through the generic function type: the hook's own type is not FARPROC's.
    auto proc = module ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void (*)()>(GetProcAddress(module, "DensityHook")))
                       : nullptr;
    HHOOK hook =
        proc ? SetWindowsHookExW(WH_CALLWNDPROC, proc, module, GetWindowThreadProcessId(window, nullptr)) : nullptr;
    if (!hook) {
        std::fprintf(stderr, "dpi-change: no hook\n");
        return 1;
    }
    // The hook sees the request before the window does, and has told the window once the
    // request is answered (the window itself does nothing with it).
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, RegisterWindowMessageW(L"ClassroomMapTestDensityChange"), MAKEWPARAM(from, to), 0,
                             SMTO_NORMAL, 10000, &result)) {
        std::fprintf(stderr, "dpi-change: the window does not answer\n");
        UnhookWindowsHookEx(hook);
        return 1;
    }
    UnhookWindowsHookEx(hook);
    return 0;
}

// The toolkit's services on the Windows API: the application window, the event loop and
// the tasks run after the current event.
#include "Win32Application.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include "Win32Text.h"

namespace {

TCoreServices gCore;
HWND gApplicationWindow = nullptr;
// The window the taskbar entry stands for; written by SetMainWindow alone.
HWND gMainWindow = nullptr;
// Tasks waiting for the loop: one posted message each, run in the order they came.
std::deque<std::function<void()>> gTasks;
constexpr UINT kRunTask = WM_APP + 1;
// Set once the program has asked its loop to end.
bool gQuitting = false;
// Set while the event loop runs: an exit() from in there is never the program's own
// ending, which returns from the loop first.
bool gInLoop = false;
// When a box last had its answer (GetTickCount's clock, which input messages are stamped
// with): input given before it was meant for the box, not for the windows behind it.
DWORD gInputHeldUntil = 0;
bool gInputHeld = false;

LRESULT ApplicationMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SYSCOMMAND:
        // The taskbar entry is this window's: restoring it shows the main window again at
        // its place and gives it the keyboard.
        if ((wParam & 0xFFF0) == SC_RESTORE) {
            DefWindowProcW(window, message, wParam, lParam);
            if (HWND main = gMainWindow) {
                ShowWindow(main, IsZoomed(main) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL);
                SetActiveWindow(main);
            }
            return 0;
        }
        break;
    case WM_ACTIVATE:
        // Activated from the taskbar or the window list: the main window takes it.
        if (LOWORD(wParam) != WA_INACTIVE && !IsIconic(window)) {
            HWND main = gMainWindow;
            if (main && IsWindowVisible(main) && IsWindowEnabled(main)) SetActiveWindow(main);
        }
        return 0;
    case kRunTask: {
        if (gTasks.empty()) return 0;
        std::function<void()> task = std::move(gTasks.front());
        gTasks.pop_front();
        gCore.Protect(task);
        return 0;
    }
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ENDSESSION:
        // The session ends: the program ends as closing its main window ends it. Windows
        // ends the process once this message is answered, so the program does not wait for
        // its loop to come round: having closed, it ends here at once, with 0 as after its
        // loop. The forms are not destroyed from in here (the static application's end
        // would do it inside this window's own message); their windows go with the process.
        if (wParam) {
            gCore.Protect(gCore.EndRequested);
            if (gQuitting) {
                std::fflush(nullptr);
                std::_Exit(0);
            }
        }
        return 0;
    case WM_CLOSE: gCore.Protect(gCore.EndRequested); return 0;
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Tasks run inside the error boundary; nothing else thrown may cross into Windows.
    try {
        return ApplicationMessage(window, message, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// exit() called while the loop runs (by a library that cannot go on) would destroy the
// forms in the static application's end, from inside a window's message: the process ends
// at once instead, with 1.
extern "C" void EndAtOnceFromInsideTheLoop() {
    if (gInLoop) std::_Exit(1);
}

}  // namespace

const TCoreServices& Core() { return gCore; }

void SayLine(const std::string& message) {
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    // A program started from the desktop has no standard error: nothing to say it on.
    if (error == nullptr || error == INVALID_HANDLE_VALUE) return;
    const std::string path = Backend::ExecutablePath();
    const std::string program = path.substr(path.find_last_of("/\\") + 1);
    const std::string line = (program.empty() ? ProgramIdentity().Name : program) + ": " + message + "\n";
    DWORD written = 0;
    WriteFile(error, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

void EndWithLine(const std::string& message) {
    SayLine(message);
    std::_Exit(1);
}

void EndWhenMessagesFail() {
    EndWithLine("cannot read its window messages (error " + std::to_string(GetLastError()) + ")");
}

HWND ApplicationWindow() { return gApplicationWindow; }

HICON ApplicationIcon(int metric) {
    const int size = GetSystemMetrics(metric);
    return static_cast<HICON>(
        LoadImageW(GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON, size, size, LR_DEFAULTCOLOR | LR_SHARED));
}

HWND ActiveWindowOfProgram() {
    HWND active = GetActiveWindow();
    return active ? active : gMainWindow;
}

void DropPendingInput() {
    MSG message;
    while (PeekMessageW(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
    while (PeekMessageW(&message, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)) {
    }
    // What was given before this moment but is not in the queue yet (still on its way from
    // the window system) is dropped as it comes.
    gInputHeldUntil = GetTickCount();
    gInputHeld = true;
}

bool CameWhileHeld(const MSG& message) {
    const bool input = (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
                       (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
    // Stamped in the very tick the answer came (a tick is up to 16 ms), it was given with the
    // answer. The tick count wraps after 49 days: the difference tells earlier from later.
    return input && gInputHeld && static_cast<LONG>(message.time - gInputHeldUntil) <= 0;
}

void MinimizeApplication() {
    if (gMainWindow) ShowWindow(gMainWindow, SW_HIDE);
    ShowWindow(gApplicationWindow, SW_MINIMIZE);
}

void ShowApplication(int command) {
    ShowWindow(gApplicationWindow, command == SW_SHOWMINNOACTIVE ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
}

void SetMainWindow(HWND main) { gMainWindow = main; }

HWND MainWindowHandle() { return gMainWindow; }

namespace Backend {

void Initialize(TCoreServices core) {
    gCore = std::move(core);
    if (gApplicationWindow) return;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW type{};
    type.cbSize = sizeof type;
    type.lpfnWndProc = ApplicationProc;
    type.hInstance = instance;
    type.hIcon = ApplicationIcon(SM_CXICON);
    type.hIconSm = ApplicationIcon(SM_CXSMICON);
    type.lpszClassName = L"ClassroomMapApplication";
    RegisterClassExW(&type);
    // Shown, but of no size: what the user sees of it is its taskbar entry and its place in
    // the window lists, with the program's title and icon.
    gApplicationWindow = CreateWindowExW(0, type.lpszClassName, L"",
                                         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPSIBLINGS,
                                         GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0,
                                         nullptr, nullptr, instance, nullptr);
    std::atexit(EndAtOnceFromInsideTheLoop);
    // The program runs, but every text it shows would be empty boxes: the user is told why.
    if (!SomeFontDrawsTheTexts()) SayLine("no font can draw the program's texts");
}

void RunLoop() {
    gInLoop = true;
    MSG message;
    BOOL got;
    while ((got = GetMessageW(&message, nullptr, 0, 0)) > 0) {
        if (CameWhileHeld(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (got < 0) EndWhenMessagesFail();
    gInLoop = false;
}

void QuitLoop() {
    gQuitting = true;
    PostQuitMessage(0);
}

void ProcessEvents() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // Left for the loop that waits for it.
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        if (CameWhileHeld(message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void Post(std::function<void()> task) {
    gTasks.push_back(std::move(task));
    PostMessageW(gApplicationWindow, kRunTask, 0, 0);
}

int ScrollBarThickness() { return GetSystemMetricsForDpi(SM_CXVSCROLL, kBaseDpi); }

TColor ResolveColor(TColor color) {
    if (!IsSystemColor(color)) return color;
    // The scheme's colours are numbered as Windows numbers them.
    const COLORREF c = GetSysColor(static_cast<int>(SystemColorOf(color)));
    return static_cast<TColor>(c & 0xFFFFFF);
}

void SetApplicationIcon(const Pixels&) {
    // The icon is the executable's own resource (every size of it); the window class and
    // the windows take it from there.
}

void SetApplicationName(const std::string& name) {
    if (gApplicationWindow) SetWindowTextW(gApplicationWindow, Widen(name).c_str());
}

}  // namespace Backend

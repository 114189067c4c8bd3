#include "HostWindow.h"

#include <algorithm>

#include "Accessibility.h"
#include "Win32Application.h"
#include "Win32Canvas.h"
#include "Win32Text.h"

namespace {

constexpr wchar_t kClassName[] = L"ClassroomMapForm";
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_HSCROLL | WS_VSCROLL | WS_CLIPCHILDREN;
constexpr DWORD kExStyle = 0;
// A wheel notch moves three lines of 16 pixels, as on the other desktops.
constexpr int kLine = 16;

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* host = static_cast<TWin32HostWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
    }
    auto* host = reinterpret_cast<TWin32HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!host || !host->Handle()) return DefWindowProcW(window, message, wParam, lParam);
    // The form's entries run inside the error boundary; this keeps anything else the
    // backend's own work throws (no memory left) from crossing into Windows.
    try {
        return host->WindowMessage(message, wParam, lParam);
    } catch (...) {
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The show command the program was started with: maximised, minimised (without being
// activated), or anything else, which opens the window at its stored place.
int StartShowCommand() {
    STARTUPINFOW info{};
    info.cb = sizeof info;
    GetStartupInfoW(&info);
    if (!(info.dwFlags & STARTF_USESHOWWINDOW)) return SW_SHOWNORMAL;
    switch (info.wShowWindow) {
    case SW_SHOWMAXIMIZED: return SW_SHOWMAXIMIZED;
    case SW_SHOWMINNOACTIVE:
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE: return SW_SHOWMINNOACTIVE;
    default: return SW_SHOWNORMAL;
    }
}

// The window class of every host window, registered as the first is made.
void RegisterHostWindowClass() {
    static const ATOM registered = [] {
        WNDCLASSEXW type{};
        type.cbSize = sizeof type;
        type.style = CS_DBLCLKS;  // double clicks come as their own messages
        type.lpfnWndProc = HostProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.hIcon = ApplicationIcon(SM_CXICON);
        type.hIconSm = ApplicationIcon(SM_CXSMICON);
        type.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        type.lpszClassName = kClassName;
        return RegisterClassExW(&type);
    }();
    (void)registered;
}

}  // namespace

TWin32HostWindow::TWin32HostWindow(TAccessibleView& top, THostEvents& events) : FTop(top), FEvents(events) {
    FCursor = LoadCursorW(nullptr, IDC_ARROW);
    RegisterHostWindowClass();
    // Owned by the application window, whose taskbar entry carries the program's title.
    HWND window = CreateWindowExW(kExStyle, kClassName, L"", kStyle, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, ApplicationWindow(), nullptr, GetModuleHandleW(nullptr), this);
    RegisterHostWindow(FTop, window);
    FDpi = static_cast<int>(GetDpiForWindow(window));
    if (FDpi <= 0) FDpi = kDpiBase;
    ShowScrollBar(window, SB_BOTH, FALSE);
    // The window's own messages go to the form only from here: until this constructor has
    // returned, the form does not hold its host (hiding the bars above sends a resize).
    FWindow = window;
}

TWin32HostWindow::~TWin32HostWindow() {
    HWND window = FWindow;
    FWindow = nullptr;  // no message reaches the form from here on
    ForgetHostWindow(FTop);
    if (window) {
        if (window == MainWindowHandle()) SetMainWindow(nullptr);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        DestroyWindow(window);
    }
}

RECT TWin32HostWindow::ToDevice(const TRect& r) const {
    return {Scale(r.Left, FDpi), Scale(r.Top, FDpi), Scale(r.Right, FDpi), Scale(r.Bottom, FDpi)};
}

void TWin32HostWindow::SetOuterBounds(int left, int top, int width, int height) {
    // The form gives the size of its inside; the frame the system draws is added to it.
    RECT r{0, 0, Scale(width, FDpi), Scale(height, FDpi)};
    AdjustWindowRectExForDpi(&r, kStyle & ~(WS_HSCROLL | WS_VSCROLL), FALSE, kExStyle, static_cast<UINT>(FDpi));
    SetWindowPos(FWindow, nullptr, left, top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void TWin32HostWindow::SetCaption(const std::string& caption) { SetWindowTextW(FWindow, Widen(caption).c_str()); }

void TWin32HostWindow::SetVisible(bool visible) {
    if (!visible) {
        ShowWindow(FWindow, SW_HIDE);
        return;
    }
    if (FShownOnce) {
        ShowWindow(FWindow, SW_SHOW);
        return;
    }
    // The first showing follows the command the program was started with; minimised, the
    // window waits for its taskbar entry to be restored.
    FShownOnce = true;
    const bool main = Core().MainWindow && Core().MainWindow() == this;
    const int command = main ? StartShowCommand() : SW_SHOWNORMAL;
    if (main) {
        SetMainWindow(FWindow);
        ShowApplication(command);
    }
    if (command == SW_SHOWMINNOACTIVE) return;
    ShowWindow(FWindow, command);
    UpdateWindow(FWindow);
}

// The form paints the whole client area, and the system the corner between its scroll bars.
void TWin32HostWindow::SetBackground(TColor) {}

TSize TWin32HostWindow::ViewportSize() const {
    RECT client{};
    GetClientRect(FWindow, &client);
    // The scroll bars take their room from the client area; the form counts them in it.
    const int bar = GetSystemMetricsForDpi(SM_CXVSCROLL, static_cast<UINT>(FDpi));
    const int width = client.right + (FVertShown ? bar : 0);
    const int height = client.bottom + (FHorzShown ? GetSystemMetricsForDpi(SM_CYHSCROLL, static_cast<UINT>(FDpi)) : 0);
    return {ToCore(width), ToCore(height)};
}

void TWin32HostWindow::SetScrollBars(bool horz, int hRange, int hPage, int hPos, bool vert, int vRange, int vPage,
                                     int vPos) {
    FSettingBars = true;
    auto set = [&](int bar, bool shown, int range, int page, int pos) {
        SCROLLINFO info{};
        info.cbSize = sizeof info;
        info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
        info.nMin = 0;
        info.nMax = shown ? std::max(range - 1, 0) : 0;
        info.nPage = shown ? static_cast<UINT>(std::max(page, 1)) : 0;
        info.nPos = pos;
        SetScrollInfo(FWindow, bar, &info, FALSE);
        ShowScrollBar(FWindow, bar, shown);
    };
    set(SB_HORZ, horz, hRange, hPage, hPos);
    set(SB_VERT, vert, vRange, vPage, vPos);
    FHorzShown = horz;
    FVertShown = vert;
    FSettingBars = false;
}

void TWin32HostWindow::Invalidate(const TRect& r) {
    // A hidden window has nothing on the screen to mend, and Windows paints the whole of it
    // as it shows; while the form is being made, its controls would otherwise mark their
    // places one by one (a request to the window system each, some dozens at the start).
    if (!IsWindowVisible(FWindow)) return;
    const RECT device = ToDevice(r);
    InvalidateRect(FWindow, &device, FALSE);
}

bool TWin32HostWindow::MovePixels(const TRect& fromRect, const TRect& toRect) {
    // At a density that is not a whole multiple of 100 %, what is drawn at a place is not
    // what the same drawing moved there would show (edges round to other pixels).
    if (!IsWindowVisible(FWindow) || IsIconic(FWindow) || FDpi % kDpiBase != 0) return false;
    const RECT from = ToDevice(fromRect), to = ToDevice(toRect);
    // Pixels still waiting to be painted are not yet what they should be.
    HRGN pending = CreateRectRgn(0, 0, 0, 0);
    const bool waiting = GetUpdateRgn(FWindow, pending, FALSE) != NULLREGION && RectInRegion(pending, &from);
    DeleteObject(pending);
    if (waiting) return false;
    RECT both{};
    UnionRect(&both, &from, &to);
    // Windows moves the pixels on the screen and marks what `from` left uncovered.
    ScrollWindowEx(FWindow, to.left - from.left, to.top - from.top, &from, &both, nullptr, nullptr, SW_INVALIDATE);
    return true;
}

void TWin32HostWindow::GrabMouse(bool grab) {
    if (grab) {
        if (GetCapture() != FWindow) SetCapture(FWindow);
    } else if (GetCapture() == FWindow) {
        FReleasing = true;
        ReleaseCapture();
        FReleasing = false;
    }
}

void TWin32HostWindow::SetCursorShape(TCursor cursor) {
    FCursor = LoadCursorW(nullptr, cursor == TCursor::crHandPoint ? IDC_HAND : IDC_ARROW);
    SetCursor(FCursor);
}

void TWin32HostWindow::Close() { PostMessageW(FWindow, WM_CLOSE, 0, 0); }

void TWin32HostWindow::Paint() {
    PAINTSTRUCT ps;
    HDC screen = BeginPaint(FWindow, &ps);
    const RECT r = ps.rcPaint;
    const int width = r.right - r.left, height = r.bottom - r.top;
    if (width > 0 && height > 0) {
        // Painted whole into a buffer, then shown at once: no half-drawn frame is seen.
        HDC buffer = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(buffer, bitmap);
        SetViewportOrgEx(buffer, -r.left, -r.top, nullptr);
        const TRect clip{MulDiv(r.left, kDpiBase, FDpi), MulDiv(r.top, kDpiBase, FDpi),
                         MulDiv(r.right + FDpi / kDpiBase, kDpiBase, FDpi) + 1,
                         MulDiv(r.bottom + FDpi / kDpiBase, kDpiBase, FDpi) + 1};
        {
            TWin32Canvas canvas(buffer, clip, FDpi);
            Core().Protect([&] { FEvents.HostPaint(canvas); });
        }
        SetViewportOrgEx(buffer, 0, 0, nullptr);
        SelectClipRgn(buffer, nullptr);
        BitBlt(screen, r.left, r.top, width, height, buffer, 0, 0, SRCCOPY);
        SelectObject(buffer, old);
        DeleteObject(bitmap);
        DeleteDC(buffer);
    }
    EndPaint(FWindow, &ps);
}

void TWin32HostWindow::Mouse(TMouseAction action, TMouseButton button, WPARAM keys, LPARAM at, bool doubleClick) {
    const TPoint p{ToCore(static_cast<short>(LOWORD(at))), ToCore(static_cast<short>(HIWORD(at)))};
    FLastMouse = p;
    TShiftState shift;
    if (keys & MK_SHIFT) shift << ssShift;
    if (GetKeyState(VK_MENU) < 0) shift << ssAlt;
    if (keys & MK_CONTROL) shift << ssCtrl;
    if (keys & MK_LBUTTON) shift << ssLeft;
    if (keys & MK_RBUTTON) shift << ssRight;
    if (keys & MK_MBUTTON) shift << ssMiddle;
    if (doubleClick) shift << ssDouble;
    Core().Protect([&] { FEvents.HostMouse(action, button, shift, p); });
}

void TWin32HostWindow::Scroll(int bar, WORD request) {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    GetScrollInfo(FWindow, bar, &info);
    int pos = info.nPos;
    const int last = std::max(info.nMax - static_cast<int>(info.nPage) + 1, 0);
    switch (request) {
    case SB_LINELEFT: pos -= kLine; break;
    case SB_LINERIGHT: pos += kLine; break;
    case SB_PAGELEFT: pos -= static_cast<int>(info.nPage); break;
    case SB_PAGERIGHT: pos += static_cast<int>(info.nPage); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: pos = info.nTrackPos; break;
    case SB_LEFT: pos = 0; break;
    case SB_RIGHT: pos = last; break;
    default: return;
    }
    pos = std::clamp(pos, 0, last);
    if (pos == info.nPos) return;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfo(FWindow, bar, &info, TRUE);
    const int horz = GetScrollPos(FWindow, SB_HORZ), vert = GetScrollPos(FWindow, SB_VERT);
    Core().Protect([&] { FEvents.HostScrolled(FHorzShown ? horz : 0, FVertShown ? vert : 0); });
}

void TWin32HostWindow::Wheel(int bar, int delta) {
    const int steps = delta / WHEEL_DELTA;
    for (int i = 0; i < std::abs(steps) * 3; ++i) Scroll(bar, steps > 0 ? SB_LINELEFT : SB_LINERIGHT);
}

LRESULT TWin32HostWindow::WindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND: return 1;  // the paint covers everything
    case WM_PAINT: Paint(); return 0;
    case WM_SIZE:
        if (!FSettingBars) Core().Protect([&] { FEvents.HostResized(); });
        return 0;
    case WM_LBUTTONDOWN: Mouse(TMouseAction::Down, TMouseButton::mbLeft, wParam, lParam, false); return 0;
    case WM_RBUTTONDOWN: Mouse(TMouseAction::Down, TMouseButton::mbRight, wParam, lParam, false); return 0;
    case WM_MBUTTONDOWN: Mouse(TMouseAction::Down, TMouseButton::mbMiddle, wParam, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: Mouse(TMouseAction::Down, TMouseButton::mbLeft, wParam, lParam, true); return 0;
    case WM_RBUTTONDBLCLK: Mouse(TMouseAction::Down, TMouseButton::mbRight, wParam, lParam, true); return 0;
    case WM_MBUTTONDBLCLK: Mouse(TMouseAction::Down, TMouseButton::mbMiddle, wParam, lParam, true); return 0;
    case WM_MOUSEMOVE: Mouse(TMouseAction::Move, TMouseButton::mbLeft, wParam, lParam, false); return 0;
    case WM_LBUTTONUP: Mouse(TMouseAction::Up, TMouseButton::mbLeft, wParam, lParam, false); return 0;
    case WM_RBUTTONUP: Mouse(TMouseAction::Up, TMouseButton::mbRight, wParam, lParam, false); return 0;
    case WM_MBUTTONUP: Mouse(TMouseAction::Up, TMouseButton::mbMiddle, wParam, lParam, false); return 0;
    case WM_CAPTURECHANGED:
        // The capture taken away (another window, a system box): a drag in progress ends as
        // if the button had been let go where the pointer was last seen.
        if (!FReleasing && reinterpret_cast<HWND>(lParam) != FWindow) {
            const TPoint p = FLastMouse;
            Core().Protect([&] { FEvents.HostMouse(TMouseAction::Up, TMouseButton::mbLeft, TShiftState{}, p); });
        }
        return 0;
    case WM_MOUSEWHEEL:
        Wheel((GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) || !FVertShown ? SB_HORZ : SB_VERT,
              GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_MOUSEHWHEEL: Wheel(SB_HORZ, -GET_WHEEL_DELTA_WPARAM(wParam)); return 0;
    case WM_HSCROLL: Scroll(SB_HORZ, LOWORD(wParam)); return 0;
    case WM_VSCROLL: Scroll(SB_VERT, LOWORD(wParam)); return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT) {
            SetCursor(FCursor);
            return TRUE;
        }
        break;
    case WM_CLOSE: Core().Protect([&] { FEvents.HostClose(); }); return 0;
    case WM_SYSCOMMAND:
        if ((wParam & 0xFFF0) == SC_MINIMIZE && GetWindow(FWindow, GW_OWNER) == ApplicationWindow()) {
            MinimizeApplication();
            return 0;
        }
        break;
    case WM_GETOBJECT:
        if (const LRESULT answer = AnswerGetObject(FTop, wParam, lParam)) return answer;
        break;
    case WM_DPICHANGED: {
        // Moved to a monitor of another density: the window takes the place the system
        // suggests, and everything is drawn again at the new density (the fonts and the
        // pictures are made for the density they are shown at).
        FDpi = HIWORD(wParam);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(FWindow, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The form's inside, counted in its own pixels, changes with the density even where
        // the window's size does not (the scroll bars' thickness, the rounding): the form
        // takes it, and its scroll bars follow.
        Core().Protect([&] { FEvents.HostResized(); });
        InvalidateRect(FWindow, nullptr, FALSE);
        return 0;
    }
    default: break;
    }
    return DefWindowProcW(FWindow, message, wParam, lParam);
}

namespace Backend {

std::unique_ptr<THostWindow> CreateHostWindow(TAccessibleView& top, THostEvents& events) {
    return std::make_unique<TWin32HostWindow>(top, events);
}

}  // namespace Backend

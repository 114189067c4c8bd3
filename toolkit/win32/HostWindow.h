// The native window of a top-level form: a Windows window that paints the form through a
// back buffer and hands it every mouse event, with the system's scroll bars at its edges.
#pragma once

#include <windows.h>

#include "Backend.h"

class TWin32HostWindow : public THostWindow {
public:
    TWin32HostWindow(TAccessibleView& top, THostEvents& events);
    ~TWin32HostWindow() override;

    HWND Handle() const { return FWindow; }

    void SetOuterBounds(int left, int top, int width, int height) override;
    void SetCaption(const std::string& caption) override;
    void SetVisible(bool visible) override;
    void SetBackground(TColor color) override;
    TSize ViewportSize() const override;
    void SetScrollBars(bool horz, int hRange, int hPage, int hPos, bool vert, int vRange, int vPage, int vPos) override;
    void Invalidate(const TRect& clientRect) override;
    bool MovePixels(const TRect& from, const TRect& to) override;
    void GrabMouse(bool grab) override;
    void SetCursorShape(TCursor cursor) override;
    void Close() override;

    // Every message of the window, inside the program's error boundary.
    LRESULT WindowMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void Paint();
    void Mouse(TMouseAction action, TMouseButton button, WPARAM keys, LPARAM at, bool doubleClick);
    void Scroll(int bar, WORD request);
    void Wheel(int bar, int delta);
    RECT ToDevice(const TRect& r) const;
    int ToCore(int devicePixels) const { return MulDiv(devicePixels, kDpiBase, FDpi); }
    static constexpr int kDpiBase = 96;

    TAccessibleView& FTop;
    THostEvents& FEvents;
    HWND FWindow = nullptr;
    int FDpi = kDpiBase;
    HCURSOR FCursor = nullptr;
    bool FHorzShown = false, FVertShown = false;
    // While the scroll bars are being set, the window's client area changes but the area the
    // form and its bars share does not: the form is not told of a resize then.
    bool FSettingBars = false;
    // Set while the window lets go of the mouse itself, so that only a capture taken away
    // counts as its loss.
    bool FReleasing = false;
    bool FShownOnce = false;
    TPoint FLastMouse;
};

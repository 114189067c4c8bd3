// What a top-level form and its native window say to each other: the reports that go up
// from the window, what the window is asked to do, and the read-only view of the form's
// controls a screen reader is given. The form implements THostEvents and TAccessibleView;
// each backend implements THostWindow.
#pragma once

#include <string>
#include <vector>

#include "Types.h"

class TCanvas;

// What a host window reports to its top-level control, going up; the form implements it.
// The backend runs each call inside the program's error boundary.
class THostEvents {
public:
    virtual void HostPaint(TCanvas& Canvas) = 0;
    virtual void HostResized() = 0;
    virtual void HostMouse(TMouseAction Action, TMouseButton Button, TShiftState Shift, TPoint p) = 0;
    // The user moved a scroll bar: the unscrolled point now at the client area's top left.
    virtual void HostScrolled(int horz, int vert) = 0;
    // The window system asks the window to close (its close box, the session ending).
    virtual void HostClose() = 0;

protected:
    ~THostEvents() = default;
};

// What a control is to a screen reader.
enum class TControlRole { Other, Button, Picture, Text, ToolBar, Pane };

// A control as a screen reader sees it, handed down by the core: read-only but for the
// press. A view lives as long as its control; the backend is told before it goes.
class TAccessibleView {
public:
    // The view of the control this one lies in; nullptr for a top-level control.
    virtual TAccessibleView* AccessibleParent() const = 0;
    // The controls inside it in the order they are drawn, bottom first; none for a control
    // that is not a window of its own.
    virtual std::vector<TAccessibleView*> AccessibleChildren() const = 0;
    // Whether it is a window of its own (which others lie in) rather than a drawn control.
    virtual bool AccessibleWindowed() const = 0;
    virtual TControlRole AccessibleRole() const = 0;
    // What it is called: its caption, else its component name. A top-level window gives its
    // caption alone; the backend names one without a caption by the program's title.
    virtual std::string AccessibleName() const = 0;
    // Where it lies in its top-level window's client area.
    virtual TRect AccessibleBounds() const = 0;
    // Shown: it and every control it lies in are visible.
    virtual bool AccessibleShowing() const = 0;
    virtual bool AccessibleEnabled() const = 0;
    // What a button's press does: a click.
    virtual void AccessiblePress() = 0;

protected:
    ~TAccessibleView() = default;
};

// The one native window of a top-level form.
class THostWindow {
public:
    virtual ~THostWindow() = default;

    // Outer geometry on the screen (frame included), as the form stores it.
    virtual void SetOuterBounds(int left, int top, int width, int height) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetVisible(bool visible) = 0;
    // The colour of what the form's painting does not cover (the corner between the scroll
    // bars): the form's own.
    virtual void SetBackground(TColor color) = 0;
    // The size of the area the form's controls and its scroll bars share.
    virtual TSize ViewportSize() const = 0;
    // Scroll bars: whether each shows, its range (the scrollable extent), its page (the
    // visible extent) and its position.
    virtual void SetScrollBars(bool horz, int hRange, int hPage, int hPos, bool vert, int vRange, int vPage,
                               int vPos) = 0;
    virtual void Invalidate(const TRect& clientRect) = 0;
    // Shows what lies at `from` at `to` (client rectangles of one size) by moving its
    // pixels, and repaints what `from` leaves uncovered. Returns false, having changed
    // nothing, where they cannot be moved as they are: the caller then invalidates both.
    virtual bool MovePixels(const TRect& from, const TRect& to) = 0;
    virtual void GrabMouse(bool grab) = 0;
    virtual void SetCursorShape(TCursor cursor) = 0;
    virtual void Close() = 0;
};

// What the toolkit asks of the window system. The core calls only these; the Qt backend
// in toolkit/qt/ implements them. Nothing here names a Qt type.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Pixels.h"
#include "ProgramIdentity.h"  // read by the backend: the program's command and desktop entry
#include "Types.h"

class TCanvas;
class THostWindow;
class TControl;
class TWinControl;
struct TFont;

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

// What the backend asks of the core, handed over once, when the backend starts.
struct TCoreServices {
    // Runs one entry from the window system inside the program's error boundary, so that
    // nothing thrown crosses back into the window system.
    std::function<void(const std::function<void()>&)> Protect;
    // Ends the program as closing its main window does: asked from outside (the desktop
    // session ending, a signal).
    std::function<void()> EndRequested;
    // The main form's window, which the program's dialogs belong to; nullptr while there
    // is none.
    std::function<THostWindow*()> MainWindow;
};

// The one native window of a top-level form.
class THostWindow {
public:
    virtual ~THostWindow() = default;

    // Outer geometry on the screen (frame included), as the form stores it.
    virtual void SetOuterBounds(int left, int top, int width, int height) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetVisible(bool visible) = 0;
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

namespace Backend {

// Connects to the window system. Called once, by the application's Initialize, before
// anything below that shows, measures or paints.
void Initialize(TCoreServices core);

// The window of a top-level control, which reports to `events`.
std::unique_ptr<THostWindow> CreateHostWindow(TWinControl& top, THostEvents& events);
int ScrollBarThickness();

// The event loop. RunLoop returns after QuitLoop; ProcessEvents handles what is pending.
void RunLoop();
void QuitLoop();
void ProcessEvents();
// Runs `task` once the current event has been handled (coalescing is the caller's).
void Post(std::function<void()> task);

// Modal dialogs, shown as plain text.
void ShowErrorBox(const std::string& caption, const std::string& text);
// Returns true for OK (value holds the typed text), false for Cancel, Esc or close.
bool InputQuery(const std::string& caption, const std::string& prompt, std::string& value);

TColor ResolveColor(TColor color);  // a system colour to its 0x00BBGGRR value
TSize TextExtent(const TFont& font, const std::string& text);

// Files carried inside the program; throws EFOpenError when there is none by that name.
std::vector<std::uint8_t> ReadResource(const std::string& name);
std::string ExecutablePath();
// UTF-8 text with every character mapped to lower case by Unicode's rules; text that is not
// UTF-8 has its ASCII letters lowered and every other byte kept.
std::string LowerCase(const std::string& text);

void SetApplicationIcon(const Pixels& icon);
void SetApplicationName(const std::string& name);

// What changed about a control, for the screen reader's view of the window.
enum class TControlChange { Parent, Visible, Bounds, Text, Destroyed };
// Told by the controls after each change (before, for Destroyed).
void ControlChanged(TControl& control, TControlChange change);

}  // namespace Backend

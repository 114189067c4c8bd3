// The mouse capture and the routing of mouse events to controls.
//
// Capture is global to the program, as the window system's is: a windowed control given
// the capture (SetCapture) receives every mouse event, hit-tested inside it; a drawn
// control that holds the mouse (after a left press on it) receives every event before
// that, wherever the pointer is. While either is set, the host window of its top level
// grabs the pointer so that moves and releases outside the window still arrive.
#pragma once

#include "Forward.h"
#include "Types.h"

void SetCapture(TWinControl* Window);
// Also ends a drawn control's hold, as giving up the window system's capture does.
void ReleaseCapture();
TWinControl* GetCapture();
// The drawn control that holds the mouse: given it by a left press, it keeps it until the
// left release (see RouteMouse).
TControl* GetCaptureControl();
// The top level whose host window grabs the pointer for the capture now; nullptr when none.
TWinControl* PointerGrabber();
// Ends any capture, as the error boundary does before it shows an error: a drawn control
// that holds the mouse is first sent a left-button release at (-1, -1), outside itself,
// so that the cancelled press is no click. The capture has ended even when that release
// throws.
void CancelMode();

// Lets go of `control` and of anything inside it: it is being destroyed, hidden or taken
// off its parent. Given a new parent, a control keeps the mouse (see TControl::SetParent).
void ForgetCapture(TControl& control);

// Who receives a mouse event at p (the top level's client coordinates), and p in that
// control's own coordinates. In order: the control that holds the mouse, else the capture
// window (hit-tested inside it), else the hit test of the top level (the topmost visible
// windowed child under p, searched inward, else the last drawn control under p, else the
// top level itself). Reads the control tree only; the capture is passed in.
struct TMouseReceiver {
    TControl* Control = nullptr;
    TPoint Local;
};
TMouseReceiver PickMouseReceiver(TWinControl& TopLevel, TControl* Held, TWinControl* Window, TPoint p);

// Delivers one mouse event of a top level's host window to the control PickMouseReceiver
// names. A left press on a drawn control makes it hold the mouse before it hears of the
// press; the hold ends just before the left release is delivered.
void RouteMouse(TWinControl& TopLevel, TMouseAction Action, TMouseButton Button, TShiftState Shift, TPoint p);

#include "Capture.h"

#include "Controls.h"

namespace {

TWinControl* gWindow = nullptr;
TControl* gHeld = nullptr;
// The top level whose host window grabs the pointer now; MoveGrabTo alone changes it.
TWinControl* gGrabbing = nullptr;

bool IsInside(const TControl* c, const TControl& outer) {
    for (; c; c = c->Parent())
        if (c == &outer) return true;
    return false;
}

// Gives the grab to `top` (or to nobody), taking it from the top level that had it.
void MoveGrabTo(TWinControl* top) {
    if (top == gGrabbing) return;
    if (gGrabbing) gGrabbing->SetMouseGrab(false);
    gGrabbing = top;
    if (top) top->SetMouseGrab(true);
}

// The grab follows whoever has the mouse to its top level, and is let go of when nobody
// has it.
void UpdateHostGrab() {
    TControl* holder = gHeld ? gHeld : gWindow;
    TControl* top = holder ? &holder->TopLevel() : nullptr;
    MoveGrabTo(top && top->IsWindowed() ? static_cast<TWinControl*>(top) : nullptr);
}

// The hold of a drawn control is given and taken by the routing alone.
void SetCaptureControl(TControl* Control) {
    gHeld = Control;
    UpdateHostGrab();
}

TPoint Minus(TPoint p, TPoint origin) {
    return {SaturatingAdd(p.X, -static_cast<long long>(origin.X)),
            SaturatingAdd(p.Y, -static_cast<long long>(origin.Y))};
}

}  // namespace

void SetCapture(TWinControl* Window) {
    gWindow = Window;
    UpdateHostGrab();
}

void ReleaseCapture() {
    gWindow = nullptr;
    gHeld = nullptr;
    UpdateHostGrab();
}

TWinControl* GetCapture() { return gWindow; }
TWinControl* PointerGrabber() { return gGrabbing; }
TControl* GetCaptureControl() { return gHeld; }

void CancelMode() {
    TControl* held = gHeld;
    SetCaptureControl(nullptr);
    // The window capture ends after the release is sent, and also when the release fails.
    struct EndWindowCapture {
        ~EndWindowCapture() {
            gWindow = nullptr;
            UpdateHostGrab();
        }
    } endWindowCapture;
    if (held) held->MouseUp(TMouseButton::mbLeft, {}, -1, -1);
}

void ForgetCapture(TControl& control) {
    if (IsInside(gHeld, control)) gHeld = nullptr;
    if (IsInside(gWindow, control)) gWindow = nullptr;
    // The grab is taken when the mouse is given: a holder moved since into another top
    // level leaves it with this one, which must not keep it past its teardown.
    if (gGrabbing == &control) MoveGrabTo(nullptr);
    UpdateHostGrab();
}

TMouseReceiver PickMouseReceiver(TWinControl& TopLevel, TControl* Held, TWinControl* Window, TPoint p) {
    TMouseReceiver r;
    if (Held) {
        r.Control = Held;
        r.Local = Minus(p, Held->OriginInForm());
    } else if (Window) {
        r.Control = Window->ControlAtPos(Minus(p, Window->OriginInForm()), r.Local);
    } else {
        r.Control = TopLevel.ControlAtPos(p, r.Local);
    }
    return r;
}

void RouteMouse(TWinControl& TopLevel, TMouseAction Action, TMouseButton Button, TShiftState Shift, TPoint p) {
    const TMouseReceiver r = PickMouseReceiver(TopLevel, gHeld, gWindow, p);
    const int x = r.Local.X, y = r.Local.Y;
    switch (Action) {
    case TMouseAction::Down:
        if (Button == TMouseButton::mbLeft && !r.Control->IsWindowed()) SetCaptureControl(r.Control);
        r.Control->MouseDown(Button, Shift, x, y);
        break;
    case TMouseAction::Move: r.Control->MouseMove(Shift, x, y); break;
    case TMouseAction::Up:
        if (Button == TMouseButton::mbLeft && gHeld == r.Control) SetCaptureControl(nullptr);
        r.Control->MouseUp(Button, Shift, x, y);
        break;
    }
}

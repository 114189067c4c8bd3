// Controls: drawn controls painted by their parent, and windowed controls with children
// of their own that find which of them is under the mouse. The top level (the form) is
// the control without a parent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Capture.h"
#include "Component.h"
#include "ControlGrid.h"
#include "Font.h"
#include "Forward.h"
#include "Host.h"
#include "Types.h"

enum class TAlign { alNone, alTop };

// What happened to a child, as its parent hears of it (TWinControl::ChildChanged).
enum class TChildChange { Inserted, Removed, Bounds, Visible, Align };

// Every control is also the screen reader's view of itself (TAccessibleView), which the
// backend is handed in place of the control.
class TControl : public TComponent, public TAccessibleView {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    TWinControl* Parent() const { return FParent; }
    // Gives the control to a new parent, where it becomes the last (topmost) of its kind.
    // A control taken off its parent (nullptr) lets go of the mouse; one moved to a new
    // parent keeps it.
    void SetParent(TWinControl* AParent);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int v) { SetBounds(v, FTop, FWidth, FHeight); }
    void SetTop(int v) { SetBounds(FLeft, v, FWidth, FHeight); }
    void SetWidth(int v) { SetBounds(FLeft, FTop, v, FHeight); }
    void SetHeight(int v) { SetBounds(FLeft, FTop, FWidth, v); }
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return RectOf(FLeft, FTop, FWidth, FHeight); }
    TRect ClientRect() const { return {0, 0, FWidth, FHeight}; }

    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool v);
    void Show() { SetVisible(true); }
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to the top level too.
    bool Showing() const;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v) { FEnabled = v; }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign a);

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor c) { FCursor = c; }

    const std::string& Caption() const { return FCaption; }
    void SetCaption(const std::string& c);

    TColor Color() const;
    void SetColor(TColor c);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool v);
    const TFont& Font() const;
    void SetFont(const TFont& f);
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool v);

    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;
    TNotifyEvent OnClick;

    // Mouse entries: the routing calls these with X, Y in the control's own pixels.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void Click();

    // Painting in the control's own coordinates, clipped to its rectangle.
    virtual void Paint(TCanvas& /*Canvas*/) {}
    void Invalidate();

    // The control without a parent that this one lies in; itself when it has none.
    TControl& TopLevel();
    const TControl& TopLevel() const;
    // Where the control's top-left corner lies in the client area of its top level (whose
    // own Left and Top place it on the screen, and do not count).
    TPoint OriginInForm() const;

    // Windowed controls have children and lie above the drawn controls of their parent.
    virtual bool IsWindowed() const { return false; }
    // What kind of control it is to someone who does not see the screen: a screen reader
    // announces a control by its role and its name.
    virtual TControlRole Role() const { return TControlRole::Other; }

    TAccessibleView* AccessibleParent() const override;
    std::vector<TAccessibleView*> AccessibleChildren() const override { return {}; }
    bool AccessibleWindowed() const override { return IsWindowed(); }
    TControlRole AccessibleRole() const override { return Role(); }
    std::string AccessibleName() const override { return FCaption.empty() ? Name() : FCaption; }
    TRect AccessibleBounds() const override;
    bool AccessibleShowing() const override { return Showing(); }
    bool AccessibleEnabled() const override { return FEnabled; }
    void AccessiblePress() override { Click(); }

protected:
    void NameChanged(const std::string& OldName, const std::string& NewName) override;
    virtual void CaptionChanged() {}
    // Its own colour changed (not one taken from its parent).
    virtual void ColorChanged() {}
    virtual void FontChanged() {}

    // A control's size before it has a parent, which its constructor gives: nothing has
    // indexed or drawn it yet, so nobody is told.
    void SetInitialSize(int width, int height);

    TWinControl* FParent = nullptr;
    bool FVisible = true;
    bool FEnabled = true;
    TAlign FAlign = TAlign::alNone;
    TCursor FCursor = TCursor::crDefault;
    std::string FCaption;
    TColor FColor = clBtnFace;
    bool FParentColor = true;
    TFont FFont;
    bool FParentFont = true;
    // The place among the parent's children: a child given that parent later has a
    // larger one and lies above.
    std::uint64_t FZOrder = 0;

private:
    // The font this control draws in changed: it adjusts and repaints, and so does every
    // child that takes its font from it.
    virtual void ApplyFontChange();

    // The place and size change only through SetBounds (and SetInitialSize, before there is
    // a parent): the parent's index of its children follows it there, and the parent hears of it.
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;

    friend class TWinControl;
};

// A control without a window of its own: its parent paints it and hands it the mouse.
class TGraphicControl : public TControl {
public:
    using TControl::TControl;
};

// A control with a window of its own: it holds children, paints them in order and finds
// which of them is under the mouse.
class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    bool IsWindowed() const override { return true; }
    const std::vector<TControl*>& DrawnControls() const { return FDrawn; }
    const std::vector<TWinControl*>& WindowedControls() const { return FWindowed; }
    int ControlCount() const { return static_cast<int>(FDrawn.size() + FWindowed.size()); }
    // Drawn children, then windowed ones: the order they are painted in.
    std::vector<TAccessibleView*> AccessibleChildren() const override;

    // The control that takes the mouse at p (own coordinates): the topmost visible
    // windowed child under it, searched inward, else the last-added visible drawn child,
    // else this control itself. `local` receives p in the found control's coordinates.
    TControl* ControlAtPos(TPoint p, TPoint& local);

    // Paints this control and, above it, its children: drawn ones in the order they were
    // given this parent, then windowed ones in theirs. Only children that meet the
    // canvas's clip rectangle are visited.
    void PaintTree(TCanvas& Canvas);

    // Marks a rectangle of this control (own coordinates) for repainting.
    virtual void InvalidateRect(const TRect& r);
    // Shows a windowed child, just moved from `from` without changing size, at its new
    // place by moving its pixels, repainting only what it uncovered. Returns false where
    // that cannot be done; the caller then invalidates both places. Only the top level
    // can; see TForm.
    virtual bool MoveChildPixels(const TWinControl& /*child*/, const TRect& /*from*/) { return false; }

    // Asked of the top level while a control inside it has the mouse: its native window
    // grabs the pointer, so that moves and releases outside it still arrive.
    virtual void SetMouseGrab(bool /*grab*/) {}

protected:
    // The control's own face, under its children.
    virtual void PaintWindow(TCanvas& Canvas);
    // Told once after each change to a child: it was inserted, or removed (it may be in
    // its own destructor: only its identity may be used), or its bounds, visibility or
    // alignment changed.
    virtual void ChildChanged(TControl& /*child*/, TChildChange /*what*/) {}

private:
    void ApplyFontChange() override;
    void InsertControl(TControl* c);
    void RemoveControl(TControl* c);
    // A child tells its parent of each change to its bounds, visibility or alignment here:
    // the parent's index of its drawn children follows, then ChildChanged is told.
    void HearChild(TControl& child, TChildChange what);
    // The drawn children that meet r, bottom first, each once. Returns false when
    // walking all of them is cheaper (r covers most of this control).
    bool DrawnNear(const TRect& r, std::vector<TControl*>& out) const;

    std::vector<TControl*> FDrawn;
    std::vector<TWinControl*> FWindowed;
    // Where the drawn children lie, so that a paint or a hit test looks only near its
    // rectangle or point; FDrawn keeps their order.
    TControlGrid FDrawnGrid;
    std::uint64_t FLastZOrder = 0;

    friend class TControl;
};

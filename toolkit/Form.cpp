#include "Form.h"

#include <algorithm>

#include "Application.h"
#include "Backend.h"

namespace {
// The stored outer size includes a window frame: 4 pixels of border on each side and a
// 19-pixel title bar above the client area. The window system draws its own frame, so
// the host window is given the client size that those metrics leave.
constexpr int kFrameWidth = 2 * 4;
constexpr int kFrameHeight = 2 * 4 + 19;
}  // namespace

TForm::TForm(TComponent* AOwner) : TWinControl(AOwner) {
    FVisible = false;
    FParentColor = false;
    FParentFont = false;
    FColor = clBtnFace;
    FHost = Backend::CreateHostWindow(*this, *this);
    FHost->SetBackground(FColor);
}

TForm::~TForm() {
    *FAlive = false;
    // Controls first, while the form (and its host window) can still hear them leave.
    DestroyComponents();
    if (Application && Application->MainForm() == this) Application->FormDestroyed(this);
}

// The host window is asked for the size; the form then takes the size the host window
// got, as it does when the user resizes the window.
void TForm::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    FHost->SetOuterBounds(ALeft, ATop, std::max(AWidth - kFrameWidth, 1), std::max(AHeight - kFrameHeight, 1));
    TakeHostSize(ALeft, ATop);
}

void TForm::TakeHostSize(int ALeft, int ATop) {
    const TSize viewport = FHost->ViewportSize();
    TControl::SetBounds(ALeft, ATop, viewport.cx + kFrameWidth, viewport.cy + kFrameHeight);
    UpdateScrollBars();
}

void TForm::SetVisible(bool v) {
    if (v == Visible()) return;
    // What every control does as it shows or hides (repaint, a hidden form's hold on the
    // mouse let go, the screen reader told), then the window itself.
    TControl::SetVisible(v);
    if (v) UpdateScrollBars();
    FHost->SetVisible(v);
    // A grab asked for while the window was hidden did nothing: it is asked for again.
    if (v && PointerGrabber() == this) FHost->GrabMouse(true);
}

void TForm::CaptionChanged() { FHost->SetCaption(FCaption); }

void TForm::ColorChanged() { FHost->SetBackground(FColor); }

void TForm::SetAutoScroll(bool v) {
    FAutoScroll = v;
    UpdateScrollBars();
}

TSize TForm::ScrollRange() {
    TSize range;
    if (!FRightEdges.empty()) range.cx = std::max(range.cx, *FRightEdges.rbegin());
    if (!FBottomEdges.empty()) range.cy = std::max(range.cy, *FBottomEdges.rbegin());
    return range;
}

void TForm::AddEdges(const TExtent& e) {
    if (e.widens) FRightEdges.insert(e.right);
    if (e.counted) FBottomEdges.insert(e.bottom);
    if (e.topAlignedDrawn) ++FTopAlignedDrawn;
}

void TForm::RemoveEdges(const TExtent& e) {
    if (e.widens) FRightEdges.erase(FRightEdges.find(e.right));
    if (e.counted) FBottomEdges.erase(FBottomEdges.find(e.bottom));
    if (e.topAlignedDrawn) --FTopAlignedDrawn;
}

void TForm::ChildChanged(TControl& child, TChildChange what) {
    if (what == TChildChange::Removed)
        UncountExtent(&child);
    else
        CountExtent(&child);
    ScrollRangeChanged();
}

// Every visible child counts with its bottom edge; one aligned to the top does not
// widen the range, since it always spans the client area's width.
void TForm::CountExtent(const TControl* child) {
    TExtent e;
    e.counted = child->Visible();
    e.widens = e.counted && child->Align() != TAlign::alTop;
    e.right = SaturatingAdd(SaturatingAdd(child->Left(), child->Width()), FHorzPos);
    e.bottom = SaturatingAdd(SaturatingAdd(child->Top(), child->Height()), FVertPos);
    e.topAlignedDrawn = child->Align() == TAlign::alTop && !child->IsWindowed();
    auto [it, added] = FExtents.try_emplace(child, e);
    if (!added) {
        RemoveEdges(it->second);
        it->second = e;
    }
    AddEdges(e);
}

void TForm::UncountExtent(const TControl* child) {
    auto it = FExtents.find(child);
    if (it == FExtents.end()) return;
    RemoveEdges(it->second);
    FExtents.erase(it);
}

void TForm::ScrollRangeChanged() {
    if (FRangePending) return;
    FRangePending = true;
    Backend::Post([this, alive = std::weak_ptr<bool>(FAlive)] {
        auto lock = alive.lock();
        if (!lock || !*lock) return;
        UpdateScrollBars();
    });
}

// Clears the pending mark: whoever works the range out first, the event or a direct call,
// leaves the other nothing to catch up on.
void TForm::UpdateScrollBars() {
    FRangePending = false;
    const TSize range = ScrollRange();
    const TSize viewport = FHost->ViewportSize();
    const int bar = Backend::ScrollBarThickness();
    int w = viewport.cx, h = viewport.cy;
    bool horz = false, vert = false;
    if (FAutoScroll) {
        horz = range.cx > w;
        if (horz) h -= bar;
        vert = range.cy > h;
        if (vert) {
            w -= bar;
            if (!horz && range.cx > w) {
                horz = true;
                h -= bar;
            }
        }
    }
    FClientWidth = std::max(w, 0);
    FClientHeight = std::max(h, 0);
    const int maxH = horz ? std::max(range.cx - FClientWidth, 0) : 0;
    const int maxV = vert ? std::max(range.cy - FClientHeight, 0) : 0;
    const int newH = std::clamp(FHorzPos, 0, maxH);
    const int newV = std::clamp(FVertPos, 0, maxV);
    if (newH != FHorzPos || newV != FVertPos) ScrollTo(newH, newV);
    FHost->SetScrollBars(horz, range.cx, FClientWidth, FHorzPos, vert, range.cy, FClientHeight, FVertPos);
    Realign();
}

void TForm::ScrollTo(int horz, int vert) {
    const long long dx = static_cast<long long>(horz) - FHorzPos;
    const long long dy = static_cast<long long>(vert) - FVertPos;
    if (dx == 0 && dy == 0) return;
    FHorzPos = horz;
    FVertPos = vert;
    auto shift = [&](TControl* c) {
        c->SetBounds(SaturatingAdd(c->Left(), -dx), SaturatingAdd(c->Top(), -dy), c->Width(), c->Height());
    };
    // Copies: moving a control must not disturb the walk over the lists.
    for (TControl* c : std::vector<TControl*>(DrawnControls())) shift(c);
    for (TWinControl* w : std::vector<TWinControl*>(WindowedControls())) shift(w);
    // Counted again with the new position: a control pinned at the end of the integer
    // range did not move, and its unscrolled edges changed.
    for (TControl* c : DrawnControls()) CountExtent(c);
    for (TWinControl* w : WindowedControls()) CountExtent(w);
    FHost->Invalidate({0, 0, FClientWidth, FClientHeight});
}

void TForm::Realign() {
    const int width = std::max(FClientWidth, ScrollRange().cx);
    for (TWinControl* w : std::vector<TWinControl*>(WindowedControls()))
        if (w->Align() == TAlign::alTop) w->SetBounds(-FHorzPos, -FVertPos, width, w->Height());
    if (FTopAlignedDrawn == 0) return;
    for (TControl* c : std::vector<TControl*>(DrawnControls()))
        if (c->Align() == TAlign::alTop) c->SetBounds(-FHorzPos, -FVertPos, width, c->Height());
}

void TForm::Close() {
    SetVisible(false);
    if (Application && Application->MainForm() == this) Application->Terminate();
}

void TForm::InvalidateRect(const TRect& r) {
    TRect mine = r.Intersected({0, 0, FClientWidth, FClientHeight});
    if (!mine.IsEmpty()) FHost->Invalidate(mine);
}

// A window's pixels can move when nothing lies in front of it at either place (windows are
// opaque: each paints all of its rectangle) and both places are inside the client area,
// off the scroll bars.
bool TForm::MoveChildPixels(const TWinControl& child, const TRect& from) {
    const TRect to = child.BoundsRect();
    const TRect client{0, 0, FClientWidth, FClientHeight};
    if (from.Intersected(client) != from || to.Intersected(client) != to) return false;
    const auto& windows = WindowedControls();
    auto above = std::find(windows.begin(), windows.end(), &child);
    if (above == windows.end()) return false;
    for (++above; above != windows.end(); ++above) {
        const TRect r = (*above)->BoundsRect();
        if ((*above)->Visible() && (r.Intersects(from) || r.Intersects(to))) return false;
    }
    return FHost->MovePixels(from, to);
}

void TForm::SetMouseGrab(bool grab) { FHost->GrabMouse(grab); }

void TForm::HostPaint(TCanvas& Canvas) { PaintTree(Canvas); }

void TForm::HostResized() { TakeHostSize(Left(), Top()); }

void TForm::HostMouse(TMouseAction Action, TMouseButton Button, TShiftState Shift, TPoint p) {
    if (!GetCapture() && !GetCaptureControl() && Action == TMouseAction::Move) {
        TPoint local;
        FHost->SetCursorShape(ControlAtPos(p, local)->Cursor());
    }
    RouteMouse(*this, Action, Button, Shift, p);
}

void TForm::HostScrolled(int horz, int vert) { ScrollTo(horz, vert); }

void TForm::HostClose() { Close(); }

TForm* ParentForm(const TControl& control) { return dynamic_cast<TForm*>(const_cast<TControl*>(&control.TopLevel())); }

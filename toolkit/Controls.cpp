#include "Controls.h"

#include <algorithm>

#include "Backend.h"

// ---------------------------------------------------------------------------------------
// TControl

TControl::TControl(TComponent* AOwner) : TComponent(AOwner) {}

TControl::~TControl() {
    Backend::ControlChanged(*this, Backend::TControlChange::Destroyed);
    ForgetCapture(*this);
    if (FParent) FParent->RemoveControl(this);
}

void TControl::SetParent(TWinControl* AParent) {
    if (AParent == this) return;
    // NOTE: only a control taken off every parent lets go of the mouse. A program may move
    // a control that holds the mouse into another parent (a drag carries it in a frame),
    // and the control must go on hearing the moves and the release.
    if (!AParent) ForgetCapture(*this);
    if (TWinControl* old = FParent) {
        Invalidate();
        old->RemoveControl(this);
    }
    if (AParent) {
        AParent->InsertControl(this);
        Invalidate();
        Backend::ControlChanged(*this, Backend::TControlChange::Parent);
    }
    FontChanged();
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
    const TRect from = BoundsRect();
    const bool sameSize = AWidth == FWidth && AHeight == FHeight;
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    // A window moved whole shows the same pixels at its new place (a window dragged, at
    // every step): where its parent can move them, only what it uncovered is painted again.
    const bool pixelsMoved = IsWindowed() && sameSize && FVisible && FParent &&
                             FParent->MoveChildPixels(static_cast<const TWinControl&>(*this), from);
    if (!pixelsMoved) {
        if (FParent && FVisible) FParent->InvalidateRect(from);
        Invalidate();
    }
    if (FParent) FParent->HearChild(*this, TChildChange::Bounds);
    Backend::ControlChanged(*this, Backend::TControlChange::Bounds);
}

void TControl::SetVisible(bool v) {
    if (v == FVisible) return;
    if (!v) {
        Invalidate();
        ForgetCapture(*this);
    }
    FVisible = v;
    if (v) Invalidate();
    if (FParent) FParent->HearChild(*this, TChildChange::Visible);
    Backend::ControlChanged(*this, v ? Backend::TControlChange::Shown : Backend::TControlChange::Hidden);
}

bool TControl::Showing() const {
    for (const TControl* c = this; c; c = c->FParent)
        if (!c->FVisible) return false;
    return true;
}

void TControl::SetAlign(TAlign a) {
    FAlign = a;
    if (FParent) FParent->HearChild(*this, TChildChange::Align);
}

void TControl::SetCaption(const std::string& c) {
    if (c == FCaption) return;
    FCaption = c;
    CaptionChanged();
    Invalidate();
    Backend::ControlChanged(*this, Backend::TControlChange::Text);
}

void TControl::NameChanged(const std::string& OldName, const std::string& NewName) {
    // A caption that still shows the old name follows the new one; a stored caption
    // (even an empty one) stays as the description has it.
    if (!Loading() && FCaption == OldName) SetCaption(NewName);
    Backend::ControlChanged(*this, Backend::TControlChange::Text);
}

TColor TControl::Color() const {
    if (FParentColor && FParent) return FParent->Color();
    return FColor;
}

void TControl::SetColor(TColor c) {
    FColor = c;
    FParentColor = false;
    ColorChanged();
    Invalidate();
}

void TControl::SetParentColor(bool v) {
    if (!v && FParentColor && FParent) FColor = FParent->Color();
    FParentColor = v;
    ColorChanged();
    Invalidate();
}

const TFont& TControl::Font() const {
    if (FParentFont && FParent) return FParent->Font();
    return FFont;
}

void TControl::SetFont(const TFont& f) {
    FFont = f;
    FParentFont = false;
    ApplyFontChange();
}

void TControl::SetParentFont(bool v) {
    if (!v && FParentFont && FParent) FFont = FParent->Font();
    FParentFont = v;
    ApplyFontChange();
}

void TControl::ApplyFontChange() {
    FontChanged();
    Invalidate();
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
    if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::Click() {
    if (OnClick) OnClick(this);
}

void TControl::Invalidate() {
    if (FParent && FVisible) FParent->InvalidateRect(BoundsRect());
}

void TControl::SetInitialSize(int width, int height) {
    FWidth = width;
    FHeight = height;
}

TControl& TControl::TopLevel() {
    TControl* c = this;
    while (c->FParent) c = c->FParent;
    return *c;
}

const TControl& TControl::TopLevel() const { return const_cast<TControl*>(this)->TopLevel(); }

TAccessibleView* TControl::AccessibleParent() const { return FParent; }

TRect TControl::AccessibleBounds() const {
    const TPoint at = OriginInForm();
    return RectOf(at.X, at.Y, FWidth, FHeight);
}

TPoint TControl::OriginInForm() const {
    TPoint p;
    for (const TControl* c = this; c->FParent; c = c->FParent) {
        p.X = SaturatingAdd(p.X, c->FLeft);
        p.Y = SaturatingAdd(p.Y, c->FTop);
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// TWinControl

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {}

std::vector<TAccessibleView*> TWinControl::AccessibleChildren() const {
    std::vector<TAccessibleView*> children(FDrawn.begin(), FDrawn.end());
    children.insert(children.end(), FWindowed.begin(), FWindowed.end());
    return children;
}

TWinControl::~TWinControl() {
    // Owned controls go first, while this window can still take them off its lists;
    // children owned elsewhere are only detached, and whatever inside this window has
    // the mouse lets go of it.
    DestroyComponents();
    ForgetCapture(*this);
    while (!FDrawn.empty()) RemoveControl(FDrawn.back());
    while (!FWindowed.empty()) RemoveControl(FWindowed.back());
    // Leave the parent now: by the time TControl's destructor runs, IsWindowed() no
    // longer answers true, and the parent would look for this window among its drawn
    // controls and keep a dangling pointer in its windowed list.
    if (FParent) FParent->RemoveControl(this);
}

void TWinControl::ApplyFontChange() {
    TControl::ApplyFontChange();
    // Copies: a child that fits itself to its text moves, and its parent may line the
    // children up again.
    for (TControl* c : std::vector<TControl*>(FDrawn))
        if (c->FParentFont) c->ApplyFontChange();
    for (TWinControl* w : std::vector<TWinControl*>(FWindowed))
        if (w->FParentFont) w->ApplyFontChange();
}

void TWinControl::InsertControl(TControl* c) {
    c->FParent = this;
    c->FZOrder = ++FLastZOrder;
    if (c->IsWindowed()) {
        FWindowed.push_back(static_cast<TWinControl*>(c));
    } else {
        FDrawn.push_back(c);
        FDrawnGrid.Place(c, c->BoundsRect());
    }
    ChildChanged(*c, TChildChange::Inserted);
}

void TWinControl::RemoveControl(TControl* c) {
    FDrawnGrid.Remove(c);
    if (c->IsWindowed()) {
        auto it = std::find(FWindowed.begin(), FWindowed.end(), c);
        if (it != FWindowed.end()) FWindowed.erase(it);
    } else {
        auto it = std::find(FDrawn.begin(), FDrawn.end(), c);
        if (it != FDrawn.end()) FDrawn.erase(it);
    }
    c->FParent = nullptr;
    ChildChanged(*c, TChildChange::Removed);
}

TControl* TWinControl::ControlAtPos(TPoint p, TPoint& local) {
    for (auto it = FWindowed.rbegin(); it != FWindowed.rend(); ++it) {
        TWinControl* w = *it;
        if (w->FVisible && w->BoundsRect().Contains(p)) return w->ControlAtPos({p.X - w->FLeft, p.Y - w->FTop}, local);
    }
    // The last-added drawn child under p: the largest place in the order among those
    // in p's cell of the grid.
    std::vector<TControl*> near;
    FDrawnGrid.CollectAt(p, near);
    TControl* hit = nullptr;
    for (TControl* c : near)
        if (c->FVisible && c->FEnabled && c->BoundsRect().Contains(p) && (!hit || c->FZOrder > hit->FZOrder)) hit = c;
    if (hit) {
        local = {p.X - hit->FLeft, p.Y - hit->FTop};
        return hit;
    }
    local = p;
    return this;
}

void TWinControl::HearChild(TControl& child, TChildChange what) {
    if (what == TChildChange::Bounds) FDrawnGrid.Move(&child, child.BoundsRect());
    ChildChanged(child, what);
}

bool TWinControl::DrawnNear(const TRect& r, std::vector<TControl*>& out) const {
    if (!FDrawnGrid.Collect(r, out)) return false;
    // The grid's cells are coarser than a small dirty rectangle: where children are
    // packed, most of the controls in them miss it. Only those that meet it are put in
    // drawing order, by keys copied out so that sorting does not chase pointers.
    std::vector<std::pair<std::uint64_t, TControl*>> meeting;
    meeting.reserve(out.size());
    for (TControl* c : out)
        if (c->BoundsRect().Intersects(r)) meeting.emplace_back(c->FZOrder, c);
    std::sort(meeting.begin(), meeting.end());
    meeting.erase(std::unique(meeting.begin(), meeting.end()), meeting.end());
    out.clear();
    for (const auto& m : meeting) out.push_back(m.second);
    return true;
}

void TWinControl::PaintWindow(TCanvas& Canvas) { Canvas.FillRect(ClientRect(), Color()); }

void TWinControl::PaintTree(TCanvas& Canvas) {
    PaintWindow(Canvas);
    const TRect clip = Canvas.ClipRect();
    auto paintChild = [&](TControl* c, auto&& paint) {
        const TRect r = c->BoundsRect();
        if (!c->FVisible || !r.Intersects(clip)) return;
        Canvas.Save();
        Canvas.Translate(c->FLeft, c->FTop);
        Canvas.IntersectClip(c->ClientRect());
        paint();
        Canvas.Restore();
    };
    std::vector<TControl*> near;
    const bool nearOnly = DrawnNear(clip, near);
    for (TControl* c : nearOnly ? near : FDrawn) paintChild(c, [&] { c->Paint(Canvas); });
    for (TWinControl* w : FWindowed) paintChild(w, [&] { w->PaintTree(Canvas); });
}

void TWinControl::InvalidateRect(const TRect& r) {
    if (!FParent || !FVisible) return;
    TRect mine = r.Intersected(ClientRect());
    if (mine.IsEmpty()) return;
    FParent->InvalidateRect({SaturatingAdd(mine.Left, FLeft), SaturatingAdd(mine.Top, FTop),
                             SaturatingAdd(mine.Right, FLeft), SaturatingAdd(mine.Bottom, FTop)});
}

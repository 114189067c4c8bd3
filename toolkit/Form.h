// A top-level window: one native window of the backend, scrolled automatically when its
// controls reach past the client area.
#pragma once

#include <memory>
#include <set>
#include <unordered_map>

#include "Controls.h"
#include "Host.h"

class TForm : public TWinControl, public THostEvents {
public:
    explicit TForm(TComponent* AOwner);
    ~TForm() override;

    // Left/Top are the place on the screen and Width/Height the outer size.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void SetVisible(bool v) override;
    int ClientWidth() const { return FClientWidth; }
    int ClientHeight() const { return FClientHeight; }

    bool AutoScroll() const { return FAutoScroll; }
    void SetAutoScroll(bool v);
    int HorzScrollPos() const { return FHorzPos; }
    int VertScrollPos() const { return FVertPos; }
    // The scrollable extent: right and bottom edges of the farthest controls, measured
    // from the unscrolled origin.
    TSize ScrollRange();
    // Scrolls so that the given unscrolled point is at the client area's top left;
    // every control's Left and Top change by the distance scrolled.
    void ScrollTo(int horz, int vert);

    // Coalesces: the range is worked out once, after the current event.
    void ScrollRangeChanged();
    // Works out the range, the scroll bars and the top-aligned controls now.
    void UpdateScrollBars();

    void Close();
    void InvalidateRect(const TRect& r) override;
    bool MoveChildPixels(const TWinControl& child, const TRect& from) override;
    void SetMouseGrab(bool grab) override;

    // What the host window reports; each call already runs inside the error boundary.
    void HostPaint(TCanvas& Canvas) override;
    void HostResized() override;
    void HostMouse(TMouseAction Action, TMouseButton Button, TShiftState Shift, TPoint p) override;
    void HostScrolled(int horz, int vert) override;
    void HostClose() override;

    THostWindow* Host() const { return FHost.get(); }

    // A window is named by its caption alone.
    std::string AccessibleName() const override { return Caption(); }

protected:
    void CaptionChanged() override;
    void ColorChanged() override;
    void ChildChanged(TControl& child, TChildChange what) override;

private:
    // Places the form at (ALeft, ATop) with the outer size of its host window.
    void TakeHostSize(int ALeft, int ATop);
    void Realign();

    // What one child adds to the scroll range. The range is kept up to date as children
    // change, so that working it out does not walk every child: a drag changes it at
    // every step, with any number of controls on the form.
    struct TExtent {
        bool counted = false;       // visible
        bool widens = false;        // counted and not aligned to the top
        int right = 0, bottom = 0;  // unscrolled right and bottom edges
        bool topAlignedDrawn = false;
    };
    void CountExtent(const TControl* child);
    void UncountExtent(const TControl* child);
    void AddEdges(const TExtent& e);
    void RemoveEdges(const TExtent& e);
    // Each child's extent as last counted: a child that changes is told of after the change,
    // and its old edges must be taken out of the sets below.
    std::unordered_map<const TControl*, TExtent> FExtents;
    std::multiset<int> FRightEdges, FBottomEdges;
    int FTopAlignedDrawn = 0;  // drawn children aligned to the top; Realign walks them

    std::unique_ptr<THostWindow> FHost;
    int FClientWidth = 0;
    int FClientHeight = 0;
    bool FAutoScroll = true;
    int FHorzPos = 0;
    int FVertPos = 0;
    bool FRangePending = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The form a control lies in (its top level, when that is a form), or nullptr.
TForm* ParentForm(const TControl& control);

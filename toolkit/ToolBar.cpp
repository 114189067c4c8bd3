/*
 * Lays the visible child controls out in a row and paints the strip behind them. ArrangeButtons
 * runs again when the button height, the edge or a child changes, so bounds given to a visible
 * button from elsewhere do not last.
 */
#include "ToolBar.h"

#include "DescriptionRegistry.h"

TToolBar::TToolBar(TComponent* AOwner) : TWinControl(AOwner) {
    SetInitialSize(150, 29);
    FAlign = TAlign::alTop;
    FParentColor = false;
    FColor = clBtnFace;
}

void TToolBar::SetButtonHeight(int h) {
    FButtonHeight = h;
    ArrangeButtons();
}

void TToolBar::SetEdgeTop(bool edge) {
    if (edge == FEdgeTop) return;
    FEdgeTop = edge;
    ArrangeButtons();
    Invalidate();
}

void TToolBar::ArrangeButtons() {
    // ChildChanged calls this method, so a report caused by SetBounds below would start a second
    // pass inside the first; the flag makes it return at once.
    if (FArranging) return;
    FArranging = true;
    // Each button sits in a cell as wide as itself, below the 2-pixel etched edge.
    int x = 0;
    const int top = FEdgeTop ? 2 : 0;
    for (TControl* c : DrawnControls()) {
        // Hidden controls take no room. With the edge on, buttons 23 and 30 wide lie at x 0 and
        // 23, both at top 2.
        if (!c->Visible()) continue;
        c->SetBounds(x, top, c->Width(), FButtonHeight);
        x = SaturatingAdd(x, c->Width());
    }
    FArranging = false;
}

void TToolBar::PaintWindow(TCanvas& Canvas) {
    Canvas.FillRect(ClientRect(), Color());
    // These two rows are the 2 pixels ArrangeButtons keeps free.
    if (FEdgeTop) {
        Canvas.FillRect({0, 0, Width(), 1}, clBtnShadow);
        Canvas.FillRect({0, 1, Width(), 2}, clBtnHighlight);
    }
}

void RegisterToolBar(TDescriptionRegistry& r) {
    using namespace DescriptionValues;
    r.RegisterClass<TToolBar>("TToolBar", "TWinControl");
    r.RegisterProperty<TToolBar>("TToolBar", "ButtonHeight",
                                 [](TToolBar& t, const Value& v) { t.SetButtonHeight(AsInt(v)); });
    r.RegisterProperty<TToolBar>("TToolBar", "EdgeBorders", [](TToolBar& t, const Value& v) {
        t.SetEdgeTop(!AsSet(v, {"ebTop"}, "a set of edges ([ebTop] or [])").empty());
    });
}

/*
 * Paints a panel as a filled face with up to two bevel rings, and registers its properties for
 * window descriptions. PaintWindow passes one rectangle through both DrawBevel calls; each call
 * shrinks it, so the inner ring starts where the outer one and the border end.
 */
#include "Panel.h"

#include "DescriptionRegistry.h"

TPanel::TPanel(TComponent* AOwner) : TWinControl(AOwner) {
    SetInitialSize(185, 41);
    FParentColor = false;
    FColor = clBtnFace;
}

void TPanel::SetBevelInner(TBevelCut cut) {
    if (cut == FBevelInner) return;
    FBevelInner = cut;
    Invalidate();
}

void TPanel::SetBevelOuter(TBevelCut cut) {
    if (cut == FBevelOuter) return;
    FBevelOuter = cut;
    Invalidate();
}

void TPanel::SetBevelWidth(int width) {
    if (width == FBevelWidth) return;
    FBevelWidth = width;
    Invalidate();
}

void TPanel::SetBorderWidth(int width) {
    if (width == FBorderWidth) return;
    FBorderWidth = width;
    Invalidate();
}

// Draws one-pixel rings from the outside in, and stops early once r is empty, so an oversized
// width does no harm to the loop. With bvNone r stays as it was, so an absent bevel takes no room.
// Width 2 on {0, 0, 185, 41} leaves {2, 2, 183, 39}.
void DrawBevel(TCanvas& Canvas, TRect& r, TBevelCut cut, int width) {
    if (cut == TBevelCut::bvNone) return;
    const TColor topLeft = cut == TBevelCut::bvLowered ? clBtnShadow : clBtnHighlight;
    const TColor bottomRight = cut == TBevelCut::bvLowered ? clBtnHighlight : clBtnShadow;
    for (int i = 0; i < width && !r.IsEmpty(); ++i) {
        // The top and left strips stop one pixel short, leaving the top right and bottom left
        // corners to the bottomRight colour.
        Canvas.FillRect({r.Left, r.Top, r.Right - 1, r.Top + 1}, topLeft);
        Canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom - 1}, topLeft);
        Canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
        Canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
        r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
    }
}

void TPanel::PaintWindow(TCanvas& Canvas) {
    TRect r = ClientRect();
    Canvas.FillRect(r, Color());
    DrawBevel(Canvas, r, FBevelOuter, FBevelWidth);
    // At the default size with a raised outer bevel of 1 and a border of 3, {1, 1, 184, 40}
    // becomes {4, 4, 181, 37}.
    r = {r.Left + FBorderWidth, r.Top + FBorderWidth, r.Right - FBorderWidth, r.Bottom - FBorderWidth};
    DrawBevel(Canvas, r, FBevelInner, FBevelWidth);
}

void RegisterPanel(TDescriptionRegistry& r) {
    using namespace DescriptionValues;
    // Static, so the setters below can use it without a capture after this function has returned.
    static const std::map<std::string, TBevelCut> bevels = {
        {"bvNone", TBevelCut::bvNone}, {"bvLowered", TBevelCut::bvLowered}, {"bvRaised", TBevelCut::bvRaised}};
    r.RegisterClass<TPanel>("TPanel", "TWinControl");
    r.RegisterProperty<TPanel>("TPanel", "BevelInner",
                               [](TPanel& p, const Value& v) { p.SetBevelInner(AsEnum(v, bevels)); });
    r.RegisterProperty<TPanel>("TPanel", "BevelOuter",
                               [](TPanel& p, const Value& v) { p.SetBevelOuter(AsEnum(v, bevels)); });
    r.RegisterProperty<TPanel>("TPanel", "BevelWidth", [](TPanel& p, const Value& v) { p.SetBevelWidth(AsInt(v)); });
    r.RegisterProperty<TPanel>("TPanel", "BorderWidth", [](TPanel& p, const Value& v) { p.SetBorderWidth(AsInt(v)); });
}

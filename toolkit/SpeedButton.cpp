/*
 * Tracks a press of the left mouse button and draws the face to match. FPressing records that a
 * press began here and FPointerOver whether the pointer is still inside; the mouse handlers update
 * both, and Paint reads them through ShowsPressed. The handlers and setters change state and call
 * Invalidate, leaving the drawing to Paint. Paint also fills the cache of the keyed glyph, which a
 * change of the picture empties.
 */
#include "SpeedButton.h"

#include <algorithm>

#include "Backend.h"
#include "DescriptionRegistry.h"
#include "Panel.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetInitialSize(23, 22);
    // The cache is matched by address alone, and an altered picture can keep its address, so
    // without this reset the old glyph could go on being drawn.
    FGlyph.OnChange = [this] {
        FKeyedFrom = nullptr;
        Invalidate();
    };
}

// Holds one result: a call with another picture overwrites FKeyed, and with it what an earlier
// returned reference shows.
const Pixels& TSpeedButton::KeyedGlyph(const Pixels& drawn) {
    if (&drawn != FKeyedFrom) {
        FKeyed = WithTransparentKey(drawn);
        FKeyedFrom = &drawn;
    }
    return FKeyed;
}

void TSpeedButton::SetPointerOver(bool over) {
    // Moves that stay on one side of the edge cost no repaint.
    if (over == FPointerOver) return;
    FPointerOver = over;
    if (FPressing) Invalidate();
}

void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft || !FEnabled) return;
    FPressing = true;
    FPointerOver = ClientRect().Contains({X, Y});
    Invalidate();
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (FPressing) SetPointerOver(ClientRect().Contains({X, Y}));
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft || !FPressing) return;
    const bool click = ClientRect().Contains({X, Y});
    // Cleared before Click, so whatever Click runs finds the button already up.
    FPressing = false;
    FPointerOver = false;
    Invalidate();  // springs back either way
    if (click) Click();
}

void TSpeedButton::SetSpacing(int spacing) {
    if (spacing == FSpacing) return;
    FSpacing = spacing;
    Invalidate();
}

void TSpeedButton::SetFlat(bool flat) {
    if (flat == FFlat) return;
    FFlat = flat;
    Invalidate();
}

void TSpeedButton::Paint(TCanvas& Canvas) {
    const bool pressed = ShowsPressed();
    TRect r = ClientRect();
    Canvas.FillRect(r, clBtnFace);
    if (!FFlat) {
        // A raised push button: a dark outer ring and a lighter inner one; pressed, the
        // shadow moves to the top and left.
        if (pressed) {
            DrawBevel(Canvas, r, TBevelCut::bvLowered, 1);
            Canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1}, cl3DDkShadow);
            Canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, cl3DDkShadow);
        } else {
            Canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, cl3DDkShadow);
            Canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, cl3DDkShadow);
            // Both highlight lines stop one pixel short, leaving the top right and bottom left
            // corners to the dark ring. At 23 by 22 the ring takes row 21 and column 22, the inner
            // shadow row 20 and column 21.
            Canvas.FillRect({r.Left, r.Top, r.Right - 1, r.Top + 1}, clBtnHighlight);
            Canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom - 1}, clBtnHighlight);
            r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
            Canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, clBtnShadow);
            Canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, clBtnShadow);
        }
    }
    // Glyph above the caption, Spacing apart, the two centred as one block.
    const TSize text = FCaption.empty() ? TSize{} : Backend::TextExtent(Font(), FCaption);
    const int glyphWidth = FGlyph.Width();
    const int glyphHeight = FGlyph.Height();
    // Spacing counts only between two parts, so a lone glyph or caption is centred by itself.
    const int gap = (!FGlyph.Empty() && !FCaption.empty()) ? FSpacing : 0;
    const int blockHeight = glyphHeight + gap + text.cy;
    const int shift = pressed ? 1 : 0;
    // With a height of 41, a glyph of 16, a spacing of 4 and text of 13, the block is 33: top is 4
    // and the caption starts at 24, or 5 and 25 when pressed.
    const int top = (Height() - blockHeight) / 2 + shift;
    if (!FGlyph.Empty()) {
        const Pixels& glyph = KeyedGlyph(ImageFor(*FGlyph.Graphic(), Canvas));
        Canvas.Draw(glyph, RectOf((Width() - glyphWidth) / 2 + shift, top, glyphWidth, glyphHeight));
    }
    if (!FCaption.empty()) {
        TFont font = Font();
        font.Color = FEnabled ? clBtnText : clBtnShadow;
        Canvas.TextOut((Width() - text.cx) / 2 + shift, top + glyphHeight + gap, FCaption, font, FCaptionLine);
    }
}

void RegisterSpeedButton(TDescriptionRegistry& r) {
    using namespace DescriptionValues;
    r.RegisterClass<TSpeedButton>("TSpeedButton", "TGraphicControl");
    r.RegisterProperty<TSpeedButton>("TSpeedButton", "Glyph",
                                     [](TSpeedButton& b, const Value& v) { b.Glyph()->Assign(AsPicture(v)); });
    r.RegisterProperty<TSpeedButton>("TSpeedButton", "Spacing",
                                     [](TSpeedButton& b, const Value& v) { b.SetSpacing(AsInt(v)); });
    r.RegisterProperty<TSpeedButton>("TSpeedButton", "Flat",
                                     [](TSpeedButton& b, const Value& v) { b.SetFlat(AsBool(v)); });
}

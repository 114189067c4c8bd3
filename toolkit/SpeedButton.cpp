#include "SpeedButton.h"

#include <algorithm>

#include "Backend.h"
#include "Panel.h"

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    FWidth = 23;
    FHeight = 22;
}

void TSpeedButton::SetGlyph(const Pixels& glyph, const Pixels& doubled) {
    FGlyph = WithTransparentKey(glyph);
    FGlyphDouble = WithTransparentKey(doubled);
    FGlyphDoubleSource = nullptr;
    Invalidate();
}

void TSpeedButton::SetGlyph(const Pixels& glyph, std::function<Pixels()> doubled) {
    FGlyph = WithTransparentKey(glyph);
    FGlyphDouble = {};
    FGlyphDoubleSource = std::move(doubled);
    Invalidate();
}

void TSpeedButton::SetPointerOver(bool over) {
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
    FPressing = false;
    FPointerOver = false;
    Invalidate();  // springs back either way
    if (click) Click();
}

void TSpeedButton::Paint(TCanvas& Canvas) {
    const bool pressed = ShowsPressed();
    TRect r = ClientRect();
    Canvas.FillRect(r, clBtnFace);
    if (!Flat) {
        // A raised push button: a dark outer ring and a lighter inner one; pressed, the
        // shadow moves to the top and left.
        if (pressed) {
            DrawBevel(Canvas, r, TBevelCut::bvLowered, 1);
            Canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1}, cl3DDkShadow);
            Canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom}, cl3DDkShadow);
        } else {
            Canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, cl3DDkShadow);
            Canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, cl3DDkShadow);
            Canvas.FillRect({r.Left, r.Top, r.Right - 1, r.Top + 1}, clBtnHighlight);
            Canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom - 1}, clBtnHighlight);
            r = {r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1};
            Canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom}, clBtnShadow);
            Canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom}, clBtnShadow);
        }
    }
    // Glyph above the caption, Spacing apart, the two centred as one block.
    const TSize text = FCaption.empty() ? TSize{} : Backend::TextExtent(Font(), FCaption);
    const int gap = (!FGlyph.Empty() && !FCaption.empty()) ? Spacing : 0;
    const int blockHeight = FGlyph.Height + gap + text.cy;
    const int shift = pressed ? 1 : 0;
    const int top = (FHeight - blockHeight) / 2 + shift;
    if (Canvas.PixelRatio() >= 2 && FGlyphDoubleSource) {
        const auto source = std::move(FGlyphDoubleSource);
        FGlyphDoubleSource = nullptr;
        FGlyphDouble = WithTransparentKey(source());
    }
    const bool sharp = Canvas.PixelRatio() >= 2 && !FGlyphDouble.Empty();
    if (!FGlyph.Empty())
        Canvas.Draw(sharp ? FGlyphDouble : FGlyph, RectOf((FWidth - FGlyph.Width) / 2 + shift, top, FGlyph.Width, FGlyph.Height));
    if (!FCaption.empty()) {
        TFont font = Font();
        font.Color = FEnabled ? clBtnText : clBtnShadow;
        Canvas.TextOut((FWidth - text.cx) / 2 + shift, top + FGlyph.Height + gap, FCaption, font);
    }
}

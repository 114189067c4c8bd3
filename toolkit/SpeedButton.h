// TSpeedButton: a push button with a glyph above its caption. Only the left mouse
// button works it: pressed while held over it, a click when released over it.
#pragma once

#include "Controls.h"
#include "Picture.h"

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);

    // The picture drawn above the caption, its double-size drawing on screens at 200 %.
    // The colour of its bottom-left pixel is see-through: the face shows there.
    TPicture* Glyph() { return &FGlyph; }

    // The gap between glyph and caption; a flat button has no raised edges. Each setter
    // repaints the button.
    int Spacing() const { return FSpacing; }
    void SetSpacing(int spacing);
    bool Flat() const { return FFlat; }
    void SetFlat(bool flat);

    // Drawn pressed: the left button is held after a press on it and the pointer is over it.
    bool ShowsPressed() const { return FPressing && FPointerOver; }

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint(TCanvas& Canvas) override;
    TControlRole Role() const override { return TControlRole::Button; }

private:
    void SetPointerOver(bool over);
    const Pixels& KeyedGlyph(const Pixels& drawn);

    TPicture FGlyph;
    TTextLine FCaptionLine;
    // The glyph as drawn, its transparent colour keyed out once, and the picture it was made
    // from: the small glyph, or its double on a screen at 200 %.
    Pixels FKeyed;
    const Pixels* FKeyedFrom = nullptr;
    int FSpacing = 4;
    bool FFlat = false;
    bool FPressing = false;
    bool FPointerOver = false;
};

// Lets window descriptions create a TSpeedButton and set its own properties.
void RegisterSpeedButton(TDescriptionRegistry& r);

// TSpeedButton: a push button with a glyph above its caption. Only the left mouse
// button works it: pressed while held over it, a click when released over it.
#pragma once

#include <functional>

#include "Controls.h"

enum class TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

class TSpeedButton : public TGraphicControl {
public:
    explicit TSpeedButton(TComponent* AOwner);

    // The glyph's bottom-left colour is transparent: the face shows through it. `doubled`
    // is the same glyph drawn at twice the size, shown on screens at 200 %; may be empty.
    void SetGlyph(const Pixels& glyph, const Pixels& doubled = {});
    // The same, the double given by a source that is read when first drawn at 200 %.
    void SetGlyph(const Pixels& glyph, std::function<Pixels()> doubled);
    const Pixels& Glyph() const { return FGlyph; }

    TButtonLayout Layout = TButtonLayout::blGlyphTop;
    int Margin = -1;   // -1: glyph and caption centred as one block
    int Spacing = 4;   // between glyph and caption
    bool Flat = false;
    int GroupIndex = 0;
    bool Down = false;
    int NumGlyphs = 1;

    // Drawn pressed: the left button is held after a press on it and the pointer is over it.
    bool ShowsPressed() const { return FPressing && FPointerOver; }

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint(TCanvas& Canvas) override;

private:
    void SetPointerOver(bool over);

    Pixels FGlyph;
    Pixels FGlyphDouble;
    std::function<Pixels()> FGlyphDoubleSource;
    bool FPressing = false;
    bool FPointerOver = false;
};

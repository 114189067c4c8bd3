// TPanel: a windowed control drawn as a face with bevels, a frame for the controls it holds.
#pragma once

#include "Controls.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    TBevelCut BevelInner = TBevelCut::bvNone;
    TBevelCut BevelOuter = TBevelCut::bvRaised;
    int BevelWidth = 1;
    int BorderWidth = 0;

    TControlRole Role() const override { return TControlRole::Pane; }

protected:
    void PaintWindow(TCanvas& Canvas) override;
};

// Draws a bevel ring `width` pixels wide just inside r and shrinks r by it. A lowered
// bevel has its top and left edges in shadow and its bottom and right in highlight.
void DrawBevel(TCanvas& Canvas, TRect& r, TBevelCut cut, int width);

// Lets window descriptions create a TPanel and set its own properties.
void RegisterPanel(TDescriptionRegistry& r);

// TPanel: a windowed control drawn as a face with bevels, a frame for the controls it holds.
#pragma once

#include "Controls.h"

enum class TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    explicit TPanel(TComponent* AOwner);

    // The rings drawn round the face: the outer one at the edge, the inner one BorderWidth
    // further in, each BevelWidth pixels wide. Each setter repaints the panel.
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut cut);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut cut);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int width);

    TControlRole Role() const override { return TControlRole::Pane; }

protected:
    void PaintWindow(TCanvas& Canvas) override;

private:
    TBevelCut FBevelInner = TBevelCut::bvNone;
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    int FBevelWidth = 1;
    int FBorderWidth = 0;
};

// Draws a bevel ring `width` pixels wide just inside r and shrinks r by it. A lowered
// bevel has its top and left edges in shadow and its bottom and right in highlight.
void DrawBevel(TCanvas& Canvas, TRect& r, TBevelCut cut, int width);

// Lets window descriptions create a TPanel and set its own properties.
void RegisterPanel(TDescriptionRegistry& r);

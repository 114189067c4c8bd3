// TLabel: one line of text on a patch of its colour. With AutoSize it takes the size
// of its caption in its font, its left edge staying put.
#pragma once

#include "Controls.h"

class TLabel : public TGraphicControl {
public:
    explicit TLabel(TComponent* AOwner);

    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool v);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool v);

    void Paint(TCanvas& Canvas) override;
    TControlRole Role() const override { return TControlRole::Text; }

protected:
    void CaptionChanged() override { AdjustBounds(); }
    void FontChanged() override { AdjustBounds(); }

private:
    void AdjustBounds();

    TTextLine FLine;
    bool FAutoSize = true;
    bool FTransparent = false;
};

// Lets window descriptions create a TLabel and set its own properties.
void RegisterLabel(TDescriptionRegistry& r);

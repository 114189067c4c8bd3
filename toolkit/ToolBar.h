// TToolBar: a windowed strip along the top of the form that lines its buttons up in
// one row from its left edge.
#pragma once

#include "Controls.h"

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* AOwner);

    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int h);
    bool EdgeTop = true;  // an etched line along the top edge

    TControlRole Role() const override { return TControlRole::ToolBar; }

protected:
    void PaintWindow(TCanvas& Canvas) override;
    void ChildChanged(TControl&, TChildChange) override { ArrangeButtons(); }

private:
    void ArrangeButtons();

    int FButtonHeight = 22;
    bool FArranging = false;
};

// Lets window descriptions create a TToolBar and set its own properties.
void RegisterToolBar(TDescriptionRegistry& r);

// TToolBar: a windowed strip along the top of the form that lines its buttons up in
// one row from its left edge.
#pragma once

#include "Controls.h"

class TToolBar : public TWinControl {
public:
    explicit TToolBar(TComponent* AOwner);

    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int h);
    // An etched line along the top edge, which the buttons sit below.
    bool EdgeTop() const { return FEdgeTop; }
    void SetEdgeTop(bool edge);

    TControlRole Role() const override { return TControlRole::ToolBar; }

protected:
    void PaintWindow(TCanvas& Canvas) override;
    void ChildChanged(TControl&, TChildChange) override { ArrangeButtons(); }

private:
    void ArrangeButtons();

    int FButtonHeight = 22;
    bool FEdgeTop = true;
    bool FArranging = false;
};

// Lets window descriptions create a TToolBar and set its own properties.
void RegisterToolBar(TDescriptionRegistry& r);

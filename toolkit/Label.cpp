/*
 * Draws a caption on an optional background and, while AutoSize is on, resizes the control to fit.
 * Caption changes, font changes and SetAutoSize all lead to AdjustBounds, which measures the text
 * through the backend.
 */
#include "Label.h"

#include "Backend.h"
#include "DescriptionRegistry.h"

TLabel::TLabel(TComponent* AOwner) : TGraphicControl(AOwner) { SetInitialSize(65, 17); }

void TLabel::SetAutoSize(bool v) {
    FAutoSize = v;
    AdjustBounds();
}

void TLabel::SetTransparent(bool v) {
    FTransparent = v;
    Invalidate();
}

void TLabel::AdjustBounds() {
    // Switching AutoSize off therefore keeps the last measured size.
    if (!FAutoSize) return;
    // An empty caption is measured as one blank, so the label keeps a line's height.
    TSize size = Backend::TextExtent(Font(), FCaption.empty() ? std::string(" ") : FCaption);
    SetBounds(Left(), Top(), size.cx, size.cy);
}

void TLabel::Paint(TCanvas& Canvas) {
    if (!FTransparent) Canvas.FillRect(ClientRect(), Color());
    // FLine is handed over at every paint so the canvas can reuse the layout it keeps there.
    if (!FCaption.empty()) Canvas.TextOut(0, 0, FCaption, Font(), FLine);
}

void RegisterLabel(TDescriptionRegistry& r) {
    using namespace DescriptionValues;
    r.RegisterClass<TLabel>("TLabel", "TGraphicControl");
    r.RegisterProperty<TLabel>("TLabel", "AutoSize", [](TLabel& l, const Value& v) { l.SetAutoSize(AsBool(v)); });
    r.RegisterProperty<TLabel>("TLabel", "Transparent", [](TLabel& l, const Value& v) { l.SetTransparent(AsBool(v)); });
}

// TImage: shows a picture, drawn opaque from its top left corner, or scaled to fill
// the control when Stretch is on. Without a picture it paints nothing.
#pragma once

#include "Controls.h"
#include "Picture.h"

class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);

    TPicture* Picture() { return &FPicture; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool v);

    void Paint(TCanvas& Canvas) override;
    TControlRole Role() const override { return TControlRole::Picture; }

private:
    TPicture FPicture;
    bool FStretch = false;
};

// Lets window descriptions create a TImage and set its own properties.
void RegisterImage(TDescriptionRegistry& r);

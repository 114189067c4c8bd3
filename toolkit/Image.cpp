/*
 * Shows a picture at its own size or stretched over the control, repainting whenever the picture
 * or the stretch setting changes.
 */
#include "Image.h"

#include "DescriptionRegistry.h"

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetInitialSize(105, 105);
    FPicture.OnChange = [this] { Invalidate(); };
}

void TImage::SetStretch(bool v) {
    if (v == FStretch) return;
    FStretch = v;
    Invalidate();
}

void TImage::Paint(TCanvas& Canvas) {
    TGraphic* graphic = FPicture.Graphic();
    if (!graphic || graphic->Empty()) return;
    const Pixels& image = graphic->Image();
    // A JPEG that failed to decode still holds its bytes, so it passes the Empty test above while
    // its image has no pixels.
    if (image.Empty()) return;
    // Placed by its own size; on a screen at 200 % its double-size drawing fills that place.
    Canvas.Draw(ImageFor(*graphic, Canvas), FStretch ? ClientRect() : TRect{0, 0, image.Width, image.Height});
}

void RegisterImage(TDescriptionRegistry& r) {
    using namespace DescriptionValues;
    r.RegisterClass<TImage>("TImage", "TGraphicControl");
    r.RegisterProperty<TImage>("TImage", "Picture",
                               [](TImage& i, const Value& v) { i.Picture()->Assign(AsPicture(v)); });
    r.RegisterProperty<TImage>("TImage", "Stretch", [](TImage& i, const Value& v) { i.SetStretch(AsBool(v)); });
}

#include "Graphic.h"

#include "BitmapReader.h"
#include "Canvas.h"

namespace {

bool SamePixels(const Pixels& a, const Pixels& b) {
    return a.Width == b.Width && a.Height == b.Height && a.HasAlpha == b.HasAlpha && a.Argb == b.Argb;
}

// The bitmaps' pixels now in use, each held once for all the bitmaps that show it; a picture
// goes when the last bitmap showing it goes.
std::shared_ptr<const Pixels> HeldOnce(Pixels image) {
    static std::vector<std::weak_ptr<const Pixels>> inUse;
    std::erase_if(inUse, [](const std::weak_ptr<const Pixels>& held) { return held.expired(); });
    for (const std::weak_ptr<const Pixels>& held : inUse)
        if (std::shared_ptr<const Pixels> picture = held.lock(); picture && SamePixels(*picture, image)) return picture;
    auto picture = std::make_shared<const Pixels>(std::move(image));
    inUse.push_back(picture);
    return picture;
}

}  // namespace

TBitmap::TBitmap() : FImage(HeldOnce(Pixels{})) {}

TBitmap::TBitmap(Pixels image) : FImage(HeldOnce(std::move(image))) {}

void TBitmap::LoadFromBytes(std::vector<std::uint8_t> bytes) {
    FImage = HeldOnce(ReadBitmap(bytes.data(), bytes.size()));
}

std::size_t TBitmap::HeadBytes() const { return BitmapHeadBytes; }

std::uint64_t TBitmap::BytesUsed(const std::vector<std::uint8_t>& head) const {
    return BitmapBytesUsed(head.data(), head.size());
}

TGraphic* TGraphic::Double() const {
    if (FDoubleSource) {
        // Asked for once: a source that fails leaves the picture at one size.
        const auto source = std::move(FDoubleSource);
        FDoubleSource = nullptr;
        FDouble = source();
    }
    return FDouble.get();
}

void TGraphic::SetDoubleSource(std::function<std::unique_ptr<TGraphic>()> source) {
    FDouble.reset();
    FDoubleSource = std::move(source);
}

const Pixels& ImageFor(TGraphic& graphic, const TCanvas& canvas) {
    if (canvas.PixelRatio() < 2) return graphic.Image();
    TGraphic* doubled = graphic.Double();
    if (doubled && !doubled->Empty()) return doubled->Image();
    return graphic.Image();
}

Pixels WithTransparentKey(const Pixels& image) {
    Pixels out = image;
    if (out.Empty()) return out;
    const std::uint32_t key = out.At(0, out.Height - 1);
    out.HasAlpha = true;
    for (auto& px : out.Argb)
        if (px == key) px = 0;
    return out;
}

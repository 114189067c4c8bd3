#include "Graphic.h"

#include "BitmapReader.h"
#include "Canvas.h"

void TBitmap::LoadFromBytes(std::vector<std::uint8_t> bytes) { FImage = ReadBitmap(bytes.data(), bytes.size()); }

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

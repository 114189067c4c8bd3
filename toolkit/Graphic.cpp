#include "Graphic.h"

#include "BitmapReader.h"
#include "Canvas.h"

namespace {

bool SamePixels(const Pixels& a, const Pixels& b) {
    return a.Width == b.Width && a.Height == b.Height && a.HasAlpha == b.HasAlpha && a.Argb == b.Argb;
}

// The bitmaps' pixels now in use, each held once for all the bitmaps that show it; a picture
// goes when the last bitmap showing it goes. A picture read from a small file is also known by
// the file's bytes, so that the same file read again (the computer icon, at every add) is not
// decoded again: a file of a kilobyte can hold a picture of 256 MiB.
class PicturesInUse {
public:
    std::shared_ptr<const Pixels> ReadFrom(std::vector<std::uint8_t> bytes) {
        DropUnused();
        for (const Held& held : FHeld)
            if (!held.source.empty() && held.source == bytes)
                if (std::shared_ptr<const Pixels> picture = held.pixels.lock()) return picture;
        Pixels image = ReadBitmap(bytes.data(), bytes.size());
        // Larger files are not kept: an uncompressed bitmap's file is about as large as its
        // picture, and its pixels still find the picture already held.
        if (bytes.size() > kSourceKept) bytes.clear();
        return Hold(std::move(image), std::move(bytes));
    }

    std::shared_ptr<const Pixels> Hold(Pixels image, std::vector<std::uint8_t> source = {}) {
        DropUnused();
        for (Held& held : FHeld) {
            std::shared_ptr<const Pixels> picture = held.pixels.lock();
            if (!picture || !SamePixels(*picture, image)) continue;
            if (held.source.empty()) held.source = std::move(source);
            return picture;
        }
        auto picture = std::make_shared<const Pixels>(std::move(image));
        FHeld.push_back({picture, std::move(source)});
        return picture;
    }

private:
    static constexpr std::size_t kSourceKept = 64 * 1024;
    struct Held {
        std::weak_ptr<const Pixels> pixels;
        std::vector<std::uint8_t> source;  // the file it was read from, when known and small
    };
    void DropUnused() {
        std::erase_if(FHeld, [](const Held& held) { return held.pixels.expired(); });
    }
    std::vector<Held> FHeld;
};

PicturesInUse& Pictures() {
    static PicturesInUse pictures;
    return pictures;
}

}  // namespace

TBitmap::TBitmap() : FImage(Pictures().Hold(Pixels{})) {}

TBitmap::TBitmap(Pixels image) : FImage(Pictures().Hold(std::move(image))) {}

void TBitmap::LoadFromBytes(std::vector<std::uint8_t> bytes) { FImage = Pictures().ReadFrom(std::move(bytes)); }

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

#include "Graphic.h"

#include "Backend.h"
#include "BitmapReader.h"
#include "Canvas.h"
#include "Exceptions.h"
#include "JPEGImage.h"
#include "SysUtils.h"

void TBitmap::LoadFromBytes(std::vector<std::uint8_t> bytes) { FImage = ReadBitmap(bytes.data(), bytes.size()); }

namespace {

// The extension of a file name with its dot, as written; empty when the last part of the
// path has none.
std::string Extension(const std::string& name) {
    const auto slash = name.find_last_of("/\\");
    const auto dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return name.substr(dot);
}

// An empty picture of the kind the name tells, or nullptr.
std::unique_ptr<TGraphic> NewGraphicFor(const std::string& name) {
    const std::string ext = Extension(name);
    if (SameText(ext, ".bmp")) return std::make_unique<TBitmap>();
    if (SameText(ext, ".jpg") || SameText(ext, ".jpeg")) return std::make_unique<TJPEGImage>();
    return nullptr;
}

// "map@2x.jpg" for "map.jpg".
std::string DoubleName(const std::string& name) {
    const std::size_t stem = name.size() - Extension(name).size();
    return name.substr(0, stem) + "@2x" + name.substr(stem);
}

}  // namespace

bool IsPictureFileName(const std::string& name) { return NewGraphicFor(name) != nullptr; }

std::unique_ptr<TGraphic> ReadGraphic(const std::string& name, std::vector<std::uint8_t> bytes) {
    std::unique_ptr<TGraphic> graphic = NewGraphicFor(name);
    if (!graphic) throw EInvalidGraphic("Unknown picture file extension (" + Extension(name) + ")");
    graphic->LoadFromBytes(std::move(bytes));
    return graphic;
}

void AttachCarriedDouble(TGraphic& graphic, const std::string& name) {
    graphic.SetDoubleSource([name]() -> std::unique_ptr<TGraphic> {
        try {
            return ReadGraphic(name, Backend::ReadResource(DoubleName(name)));
        } catch (const EFOpenError&) {
            return nullptr;
        }
    });
}

std::unique_ptr<TGraphic> ReadCarriedPicture(const std::string& name) {
    std::unique_ptr<TGraphic> graphic = ReadGraphic(name, Backend::ReadResource(name));
    AttachCarriedDouble(*graphic, name);
    return graphic;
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

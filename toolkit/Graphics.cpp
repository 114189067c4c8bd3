/*
 * Loads pictures by file extension, lets each carry a double-size version, and picks which of the
 * two a canvas gets. Attaching a carried double stores only a function holding its name; the first
 * ImageFor call on a canvas with a ratio of two or more runs that function through Double, which
 * keeps the result. TPicture takes a new graphic only once loading has succeeded, then calls
 * OnChange.
 */
#include "Graphics.h"

#include <algorithm>
#include <cctype>

#include "Backend.h"
#include "BitmapReader.h"
#include "Exceptions.h"
#include "FileStream.h"

void TBitmap::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
    FImage = ReadBitmap(bytes.data(), bytes.size());
}

static std::string LowerExtension(const std::string& FileName) {
    auto slash = FileName.find_last_of("/\\");
    auto dot = FileName.find_last_of('.');
    // A dot before the last slash belongs to a folder: "pics.old/map" has its dot at 4 and its
    // slash at 8, so it has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = FileName.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

TGraphic* TGraphic::Double() const {
    if (FDoubleSource) {
        // Asked for once: a source that fails leaves the picture at one size.
        const auto source = std::move(FDoubleSource);
        // A moved-from std::function is left in an unspecified state, so it is cleared by hand;
        // otherwise a later call could run the source again.
        FDoubleSource = nullptr;
        FDouble = source();
    }
    return FDouble.get();
}

void TGraphic::SetDouble(std::unique_ptr<TGraphic> graphic) {
    // A source still waiting would overwrite the given graphic at the next Double call.
    FDoubleSource = nullptr;
    FDouble = std::move(graphic);
}

void TGraphic::SetDoubleSource(std::function<std::unique_ptr<TGraphic>()> source) {
    FDouble.reset();
    FDoubleSource = std::move(source);
}

const Pixels& ImageFor(TGraphic& graphic, const TCanvas& canvas) {
    // The ratio is rounded down, so a screen at 150 % gives 1 and never causes the double to be
    // read.
    if (canvas.PixelRatio() < 2) return graphic.Image();
    TGraphic* doubled = graphic.Double();
    if (doubled && !doubled->Empty()) return doubled->Image();
    return graphic.Image();
}

static std::unique_ptr<TGraphic> GraphicFromBytes(const std::string& ext, std::vector<std::uint8_t> bytes) {
    if (ext == ".bmp") {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromBytes(bytes);
        return bitmap;
    }
    if (ext == ".jpg" || ext == ".jpeg") {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromBytes(std::move(bytes));
        return jpeg;
    }
    return nullptr;
}

std::unique_ptr<TGraphic> ReadCarriedDouble(const std::string& name) {
    const std::string ext = LowerExtension(name);
    if (ext.empty()) return nullptr;
    const std::string doubleName = name.substr(0, name.size() - ext.size()) + "@2x" + name.substr(name.size() - ext.size());
    try {
        return GraphicFromBytes(ext, Backend::ReadResource(doubleName));
    } catch (const EFOpenError&) {
        return nullptr;  // drawn at one size only
    }
}

void AttachCarriedDouble(TGraphic& graphic, const std::string& name) {
    if (LowerExtension(name).empty()) return;
    // The name is captured by copy because the source may run long after the caller's string is
    // gone.
    graphic.SetDoubleSource([name] { return ReadCarriedDouble(name); });
}

// The sample computer icon that users get is also carried in the program, with its
// double-size drawing. A file that is that very picture, byte for byte, is shown with the
// double too; any other file is shown as it is, since a double of ours would not be its
// picture.
static void AttachDoubleOfCarriedTwin(TGraphic& graphic, const std::string& FileName,
                                      const std::vector<std::uint8_t>& bytes) {
    const auto slash = FileName.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    try {
        if (Backend::ReadResource(base) != bytes) return;
    } catch (const EFOpenError&) {
        return;
    }
    AttachCarriedDouble(graphic, base);
}

void TPicture::LoadFromFile(const std::string& FileName) {
    std::string ext = LowerExtension(FileName);
    if (ext == ".bmp") {
        auto bitmap = std::make_unique<TBitmap>();
        const std::vector<std::uint8_t> bytes = ReadWholeFile(FileName);
        bitmap->LoadFromBytes(bytes);
        AttachDoubleOfCarriedTwin(*bitmap, FileName, bytes);
        // Reading or decoding that throws never gets here, so the former picture stays and
        // OnChange is not called.
        FGraphic = std::move(bitmap);
    } else if (ext == ".jpg" || ext == ".jpeg") {
        auto jpeg = std::make_unique<TJPEGImage>();
        jpeg->LoadFromBytes(ReadWholeFile(FileName));
        FGraphic = std::move(jpeg);
    } else {
        throw EInvalidGraphic("Unknown picture file extension (" + ext + ")");
    }
    if (OnChange) OnChange();
}

void TPicture::Assign(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    if (OnChange) OnChange();
}

Pixels WithTransparentKey(const Pixels& image) {
    Pixels out = image;
    if (out.Empty()) return out;
    // Copied before the loop, which clears this pixel too. The whole 32-bit word is compared,
    // alpha included.
    const std::uint32_t key = out.At(0, out.Height - 1);
    out.HasAlpha = true;
    for (auto& px : out.Argb)
        if (px == key) px = 0;
    return out;
}

#include "Graphics.h"

#include <algorithm>
#include <cctype>

#include "BitmapReader.h"
#include "Exceptions.h"
#include "FileStream.h"

void TBitmap::LoadFromBytes(const std::vector<std::uint8_t>& bytes) {
    FImage = ReadBitmap(bytes.data(), bytes.size());
}

static std::string LowerExtension(const std::string& FileName) {
    auto slash = FileName.find_last_of("/\\");
    auto dot = FileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = FileName.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

void TPicture::LoadFromFile(const std::string& FileName) {
    std::string ext = LowerExtension(FileName);
    if (ext == ".bmp") {
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->LoadFromBytes(ReadWholeFile(FileName));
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
    const std::uint32_t key = out.At(0, out.Height - 1);
    out.HasAlpha = true;
    for (auto& px : out.Argb)
        if (px == key) px = 0;
    return out;
}

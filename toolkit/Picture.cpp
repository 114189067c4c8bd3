#include "Picture.h"

#include "Backend.h"
#include "DriveFiles.h"
#include "Exceptions.h"
#include "JPEGImage.h"
#include "SysUtils.h"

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

std::unique_ptr<TGraphic> GraphicOfKindFor(const std::string& name) {
    std::unique_ptr<TGraphic> graphic = NewGraphicFor(name);
    if (!graphic) throw EInvalidGraphic("Unknown picture file extension (" + Extension(name) + ")");
    return graphic;
}

// "map@2x.jpg" for "map.jpg".
std::string DoubleName(const std::string& name) {
    const std::size_t stem = name.size() - Extension(name).size();
    return name.substr(0, stem) + "@2x" + name.substr(stem);
}

}  // namespace

bool IsPictureFileName(const std::string& name) { return NewGraphicFor(name) != nullptr; }

std::unique_ptr<TGraphic> ReadGraphic(const std::string& name, std::vector<std::uint8_t> bytes) {
    std::unique_ptr<TGraphic> graphic = GraphicOfKindFor(name);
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

void TPicture::LoadFromFile(const std::string& FileName) {
    TReadOnlyFile file(FileName);
    std::unique_ptr<TGraphic> graphic = GraphicOfKindFor(FileName);
    // The file's start first, which tells how much of the file its picture can take: a
    // file beyond that is never read further, however large it is or grows.
    std::vector<std::uint8_t> bytes;
    file.ReadInto(bytes, graphic->HeadBytes());
    file.ReadInto(bytes, graphic->BytesUsed(bytes));
    // A file that is, byte for byte, a picture the program also carries (a sample it
    // installs, say) is shown with the program's double-size drawing of it; any other file
    // is shown as it is, since a double of ours would not be its picture. A byte past the
    // carried picture's size is read for the comparison, so that a file that only begins
    // with it is not taken for it.
    const auto slash = FileName.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    bool carried = false;
    try {
        const std::vector<std::uint8_t> carriedBytes = Backend::ReadResource(base);
        file.ReadInto(bytes, carriedBytes.size() + 1);
        carried = bytes == carriedBytes;
    } catch (const EFOpenError&) {
        // not one of the program's pictures
    }
    graphic->LoadFromBytes(std::move(bytes));
    if (carried) AttachCarriedDouble(*graphic, base);
    Assign(std::move(graphic));
}

void TPicture::Assign(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    if (OnChange) OnChange();
}

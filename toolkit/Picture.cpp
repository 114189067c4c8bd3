#include "Picture.h"

#include "Backend.h"
#include "DriveFiles.h"
#include "Exceptions.h"

void TPicture::LoadFromFile(const std::string& FileName) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(FileName);
    std::unique_ptr<TGraphic> graphic = ReadGraphic(FileName, bytes);
    // A file that is, byte for byte, a picture the program also carries (a sample it
    // installs, say) is shown with the program's double-size drawing of it; any other file
    // is shown as it is, since a double of ours would not be its picture.
    const auto slash = FileName.find_last_of("/\\");
    const std::string base = slash == std::string::npos ? FileName : FileName.substr(slash + 1);
    try {
        if (Backend::ReadResource(base) == bytes) AttachCarriedDouble(*graphic, base);
    } catch (const EFOpenError&) {
        // not one of the program's pictures
    }
    Assign(std::move(graphic));
}

void TPicture::Assign(std::unique_ptr<TGraphic> graphic) {
    FGraphic = std::move(graphic);
    if (OnChange) OnChange();
}

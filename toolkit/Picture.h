// TPicture: holds one picture of any kind; and how a picture of the right kind is read from
// a file's bytes or from the pictures the program carries.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <cstdint>
#include <vector>

#include "Graphic.h"

class TPicture : public TObject {
public:
    // Opens the file for reading only, reads as much of it as a picture of the kind its
    // extension tells can take (see ReadGraphic and TGraphic::BytesUsed) and takes that
    // picture.
    void LoadFromFile(const std::string& FileName);
    void Assign(std::unique_ptr<TGraphic> graphic);
    std::function<void()> OnChange;

    TGraphic* Graphic() const { return FGraphic.get(); }
    bool Empty() const { return !FGraphic || FGraphic->Empty(); }
    int Width() const { return FGraphic ? FGraphic->Width() : 0; }
    int Height() const { return FGraphic ? FGraphic->Height() : 0; }

private:
    std::unique_ptr<TGraphic> FGraphic;
};

// The picture in a file's bytes, of the kind its name's extension tells (ASCII case
// ignored): ".bmp" a bitmap, ".jpg" or ".jpeg" a JPEG. Any other name throws
// EInvalidGraphic "Unknown picture file extension (<ext>)".
std::unique_ptr<TGraphic> ReadGraphic(const std::string& name, std::vector<std::uint8_t> bytes);
// True when ReadGraphic knows the kind of a file of this name.
bool IsPictureFileName(const std::string& name);

// The picture the program carries under `name`, with the double-size drawing it carries
// beside it ("map@2x.jpg" beside "map.jpg") as its double, read when first asked for.
std::unique_ptr<TGraphic> ReadCarriedPicture(const std::string& name);
// Gives `graphic` the double-size drawing the program carries beside the picture `name`,
// read when first asked for; a picture carried at one size only stays so.
void AttachCarriedDouble(TGraphic& graphic, const std::string& name);

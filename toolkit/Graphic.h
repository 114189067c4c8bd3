// A picture of any kind (TGraphic), the bitmap kind, and how a picture is shown.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Forward.h"
#include "Object.h"
#include "Pixels.h"

// A picture kind. Decoding may be deferred until the first time it is drawn.
class TGraphic : public TObject {
public:
    // Takes the file's bytes, as many as BytesUsed asks for; an empty file gives an empty
    // picture.
    virtual void LoadFromBytes(std::vector<std::uint8_t> bytes) = 0;
    // How many bytes at the start of a file the picture can be read from, judged from `head`,
    // the file's first HeadBytes() bytes (all of it, when it is shorter). The file is read no
    // further. By default a file is read whole.
    virtual std::size_t HeadBytes() const { return 0; }
    virtual std::uint64_t BytesUsed(const std::vector<std::uint8_t>& /*head*/) const { return UINT64_MAX; }
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual const Pixels& Image() = 0;

    // The same picture drawn at twice the size, or nullptr when there is none. The double
    // is read from its source the first time it is asked for: on a screen at 100 % it
    // never is, and the window opens without reading and decoding pictures it never shows.
    TGraphic* Double() const;
    void SetDoubleSource(std::function<std::unique_ptr<TGraphic>()> source);

private:
    mutable std::unique_ptr<TGraphic> FDouble;
    mutable std::function<std::unique_ptr<TGraphic>()> FDoubleSource;
};

// A bitmap, read by the toolkit's own bitmap file reader. Its pixels never change once read,
// so bitmaps of the same pixels hold them once: every computer's icon is read from the same
// file at every add, and a file of a kilobyte can hold a picture of 256 MiB.
class TBitmap : public TGraphic {
public:
    TBitmap();
    explicit TBitmap(Pixels image);

    // Decodes a .bmp file.
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;
    // Its headers tell how far its pixel data reach.
    std::size_t HeadBytes() const override;
    std::uint64_t BytesUsed(const std::vector<std::uint8_t>& head) const override;

    bool Empty() const override { return FImage->Empty(); }
    int Width() const override { return FImage->Width; }
    int Height() const override { return FImage->Height; }
    const Pixels& Image() override { return *FImage; }

private:
    std::shared_ptr<const Pixels> FImage;
};

// The pixels to show `graphic` with on `canvas`: its double-size drawing where the canvas
// has two or more device pixels to a pixel and there is one, else its own.
const Pixels& ImageFor(TGraphic& graphic, const TCanvas& canvas);

// Makes every pixel of the bottom-left pixel's colour transparent: how button glyphs
// and icons mark what is not part of their picture.
Pixels WithTransparentKey(const Pixels& image);

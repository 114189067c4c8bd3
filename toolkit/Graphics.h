// Fonts, the canvas that controls paint on, and the pictures they show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Object.h"
#include "Pixels.h"
#include "Types.h"

struct TFont {
    std::string Name = "MS Sans Serif";
    int Height = -11;  // negative: the character height in pixels, without internal leading
    TColor Color = clWindowText;
    bool Bold = false;
    friend bool operator==(const TFont&, const TFont&) = default;
};

// A line of text a control draws at every paint, kept laid out between paints: laying
// out text (choosing fonts, shaping) costs far more than drawing it, and a computer's
// label is drawn again at every step of a drag. The control owns it; the canvas fills it
// at the first draw and lays the line out again only when the text or the font has
// changed since.
class TTextLine {
public:
    // What a backend keeps of the line it laid out.
    class Layout {
    public:
        virtual ~Layout() = default;
    };
    std::unique_ptr<Layout> kept;
};

// What a control paints on. The backend implements it; the core only calls it.
// Coordinates are in the current control's own pixels (the origin moves as painting
// descends into children) and everything is clipped to the current clip rectangle.
class TCanvas {
public:
    virtual ~TCanvas() = default;

    virtual void FillRect(const TRect& r, TColor color) = 0;
    // Draws the picture into dest, scaled when dest differs from the picture's size.
    virtual void Draw(const Pixels& picture, const TRect& dest) = 0;
    // One line of text, its top left at (x, y), as it stands: never interpreted as markup,
    // line breaks shown as spaces. `line` is the control's kept layout of it.
    virtual void TextOut(int x, int y, const std::string& text, const TFont& font, TTextLine& line) = 0;

    virtual void Save() = 0;
    virtual void Restore() = 0;
    virtual void Translate(int dx, int dy) = 0;
    virtual void IntersectClip(const TRect& r) = 0;
    // The clip rectangle in current coordinates.
    virtual TRect ClipRect() const = 0;
    // Device pixels to one of the canvas's pixels, rounded down: 2 on a screen at 200 %,
    // where pictures drawn at twice the size are shown in place of the small ones.
    virtual int PixelRatio() const { return 1; }
};

// A picture kind. Decoding may be deferred until the first time it is drawn.
class TGraphic : public TObject {
public:
    // Takes the whole file's bytes; an empty file gives an empty picture.
    virtual void LoadFromBytes(std::vector<std::uint8_t> bytes) = 0;
    virtual bool Empty() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual const Pixels& Image() = 0;

    // The same picture drawn at twice the size, or nullptr when there is none. A double
    // given by a source is read the first time it is asked for: on a screen at 100 % it
    // never is, and the window opens without reading and decoding pictures it never shows.
    TGraphic* Double() const;
    void SetDouble(std::unique_ptr<TGraphic> graphic);
    void SetDoubleSource(std::function<std::unique_ptr<TGraphic>()> source);
    // The double if it has been read, without reading it.
    TGraphic* DoubleIfRead() const { return FDouble.get(); }

private:
    mutable std::unique_ptr<TGraphic> FDouble;
    mutable std::function<std::unique_ptr<TGraphic>()> FDoubleSource;
};

// The pixels to show `graphic` with on `canvas`: its double-size drawing where the canvas
// has two or more device pixels to a pixel and there is one, else its own.
const Pixels& ImageFor(TGraphic& graphic, const TCanvas& canvas);

// The picture in a file's bytes, of the kind its name's extension tells (ASCII case
// ignored): ".bmp" a bitmap, ".jpg" or ".jpeg" a JPEG. Any other name throws
// EInvalidGraphic "Unknown picture file extension (<ext>)".
std::unique_ptr<TGraphic> ReadGraphic(const std::string& name, std::vector<std::uint8_t> bytes);
// True when ReadGraphic knows the kind of a file of this name.
bool IsPictureFileName(const std::string& name);

// The picture the program carries under `name`, with the double-size drawing it carries
// beside it ("map@2x.jpg" beside "map.jpg") as its double, read when first asked for.
std::unique_ptr<TGraphic> ReadCarriedPicture(const std::string& name);

// A bitmap, read by the toolkit's own bitmap file reader.
class TBitmap : public TGraphic {
public:
    TBitmap() = default;
    explicit TBitmap(Pixels image) : FImage(std::move(image)) {}

    // Decodes a whole .bmp file.
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;

    bool Empty() const override { return FImage.Empty(); }
    int Width() const override { return FImage.Width; }
    int Height() const override { return FImage.Height; }
    const Pixels& Image() override { return FImage; }

private:
    Pixels FImage;
};

// A JPEG held as its compressed bytes and decoded with libjpeg once, the first time it
// is drawn; the decoded image is kept for later paints.
class TJPEGImage : public TGraphic {
public:
    void LoadFromBytes(std::vector<std::uint8_t> bytes) override;

    bool Empty() const override { return FData.empty(); }
    int Width() const override;
    int Height() const override;
    const Pixels& Image() override;

    bool Decoded() const { return FDecoded; }
    static long DecodeCount();  // how many JPEG decodes this process has made

private:
    void ReadSize() const;

    std::vector<std::uint8_t> FData;
    Pixels FImage;
    bool FDecoded = false;
    mutable int FWidth = -1;
    mutable int FHeight = -1;
};

// Holds one graphic of any kind.
class TPicture : public TObject {
public:
    // Opens the file for reading only, reads it whole and takes the picture of the kind
    // its extension tells (see ReadGraphic).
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

// Makes every pixel of the bottom-left pixel's colour transparent: how button glyphs
// and icons mark what is not part of their picture.
Pixels WithTransparentKey(const Pixels& image);

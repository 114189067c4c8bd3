#include "Win32Canvas.h"

#include <algorithm>
#include <cstdint>
#include <list>

#include "Backend.h"
#include "Win32Text.h"

int Scale(int value, int dpi) { return MulDiv(value, dpi, kBaseDpi); }

namespace {
COLORREF ToColorRef(TColor color) {
    const TColor c = Backend::ResolveColor(color);
    return RGB(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
}  // namespace

TWin32Canvas::TWin32Canvas(HDC dc, const TRect& clip, int dpi) : FDC(dc), FDpi(dpi) {
    FState.clip = clip;
    SetBkMode(FDC, TRANSPARENT);
    Apply();
}

RECT TWin32Canvas::ToDevice(const TRect& r) const {
    return {Scale(SaturatingAdd(r.Left, FState.dx), FDpi), Scale(SaturatingAdd(r.Top, FState.dy), FDpi),
            Scale(SaturatingAdd(r.Right, FState.dx), FDpi), Scale(SaturatingAdd(r.Bottom, FState.dy), FDpi)};
}

void TWin32Canvas::Apply() {
    const RECT clip = ToDevice(FState.clip.IsEmpty() ? TRect{} : FState.clip);
    HRGN region = CreateRectRgnIndirect(&clip);
    // A clipping region is in the device's own pixels, which the buffer's origin shifts.
    POINT origin{};
    GetViewportOrgEx(FDC, &origin);
    OffsetRgn(region, origin.x, origin.y);
    SelectClipRgn(FDC, region);
    DeleteObject(region);
}

void TWin32Canvas::FillRect(const TRect& r, TColor color) {
    const TRect visible = r.Intersected(FState.clip);
    if (visible.IsEmpty()) return;
    const RECT device = ToDevice(visible);
    // The DC's own brush colour: no brush object made and freed for each rectangle.
    HGDIOBJ old = SelectObject(FDC, GetStockObject(DC_BRUSH));
    SetDCBrushColor(FDC, ToColorRef(color));
    PatBlt(FDC, device.left, device.top, device.right - device.left, device.bottom - device.top, PATCOPY);
    SelectObject(FDC, old);
}

namespace {

// A picture made ready at the size it is shown at, kept between paints: scaling it again for
// each part of the window painted would cost far more than copying it, and a part scaled on
// its own can fall a pixel off the rest (its first pixel rounds another way).
struct TShownPicture {
    const std::uint32_t* data = nullptr;  // which picture: its pixels' place, size and a sample
    int width = 0, height = 0;
    std::uint64_t sample = 0;
    int shownWidth = 0, shownHeight = 0;
    HBITMAP bitmap = nullptr;
};

// A 32-bit picture of that size, its top row first, as pixels are kept.
BITMAPINFO TopDownInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// Tells apart two pictures that came to lie at the same place one after the other.
std::uint64_t SampleOf(const Pixels& picture) {
    std::uint64_t hash = 1469598103934665603ull;
    const std::size_t count = picture.Argb.size(), step = std::max<std::size_t>(count / 257, 1);
    for (std::size_t i = 0; i < count; i += step) hash = (hash ^ picture.Argb[i]) * 1099511628211ull;
    return hash;
}

// The most recently shown first; a map with a few dozen computers needs that many icons.
std::list<TShownPicture> gShown;
constexpr std::size_t kMostShownKept = 256;

HBITMAP ShownBitmap(HDC dc, const Pixels& picture, int width, int height) {
    const std::uint64_t sample = SampleOf(picture);
    for (auto it = gShown.begin(); it != gShown.end(); ++it)
        if (it->data == picture.Argb.data() && it->width == picture.Width && it->height == picture.Height &&
            it->shownWidth == width && it->shownHeight == height && it->sample == sample) {
            gShown.splice(gShown.begin(), gShown, it);
            return it->bitmap;
        }
    const BITMAPINFO info = TopDownInfo(width, height);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return nullptr;
    HDC target = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(target, bitmap);
    const BITMAPINFO source = TopDownInfo(picture.Width, picture.Height);
    // Opaque pictures have their pixels averaged; see-through ones are picked whole, so
    // that each keeps its own transparency.
    SetStretchBltMode(target, picture.HasAlpha ? COLORONCOLOR : HALFTONE);
    SetBrushOrgEx(target, 0, 0, nullptr);
    StretchDIBits(target, 0, 0, width, height, 0, 0, picture.Width, picture.Height, picture.Argb.data(), &source,
                  DIB_RGB_COLORS, SRCCOPY);
    SelectObject(target, old);
    DeleteDC(target);
    gShown.push_front({picture.Argb.data(), picture.Width, picture.Height, sample, width, height, bitmap});
    if (gShown.size() > kMostShownKept) {
        DeleteObject(gShown.back().bitmap);
        gShown.pop_back();
    }
    return bitmap;
}

}  // namespace

void TWin32Canvas::Draw(const Pixels& picture, const TRect& dest) {
    if (picture.Empty() || !dest.Intersects(FState.clip)) return;
    const RECT to = ToDevice(dest);
    const int width = to.right - to.left, height = to.bottom - to.top;
    if (width <= 0 || height <= 0) return;
    if (!picture.HasAlpha && width == picture.Width && height == picture.Height) {
        // Shown at its own size, an opaque picture is copied from its pixels as they are:
        // no second copy of it is kept (the map's would be a megabyte).
        const BITMAPINFO info = TopDownInfo(picture.Width, picture.Height);
        SetDIBitsToDevice(FDC, to.left, to.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                          static_cast<UINT>(height), picture.Argb.data(), &info, DIB_RGB_COLORS);
        return;
    }
    HBITMAP shown = ShownBitmap(FDC, picture, width, height);
    if (!shown) return;
    HDC source = CreateCompatibleDC(FDC);
    HGDIOBJ old = SelectObject(source, shown);
    if (picture.HasAlpha) {
        // Blended over what is already there, the pixels being premultiplied as AlphaBlend
        // takes them.
        const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(FDC, to.left, to.top, width, height, source, 0, 0, width, height, blend);
    } else {
        BitBlt(FDC, to.left, to.top, width, height, source, 0, 0, SRCCOPY);
    }
    SelectObject(source, old);
    DeleteDC(source);
}

namespace {
// A line turned to UTF-16 once, with the text and font it was made for.
class TWin32TextLayout : public TTextLine::Layout {
public:
    TWin32TextLayout(const std::string& text, const TFont& font) : Text(text), Font(font), Shown(OneLine(text)) {}
    bool For(const std::string& text, const TFont& font) const { return text == Text && font == Font; }
    std::string Text;
    TFont Font;
    std::wstring Shown;
};
}  // namespace

void TWin32Canvas::TextOut(int x, int y, const std::string& text, const TFont& font, TTextLine& line) {
    auto* layout = dynamic_cast<TWin32TextLayout*>(line.kept.get());
    if (!layout || !layout->For(text, font)) {
        auto made = std::make_unique<TWin32TextLayout>(text, font);
        layout = made.get();
        line.kept = std::move(made);
    }
    HGDIOBJ old = SelectObject(FDC, FontFor(font, FDpi));
    SetTextColor(FDC, ToColorRef(font.Color));
    SetTextAlign(FDC, TA_TOP | TA_LEFT | TA_NOUPDATECP);
    // ExtTextOutW draws the characters as they are: no prefix, tab or markup rules.
    ExtTextOutW(FDC, Scale(SaturatingAdd(x, FState.dx), FDpi), Scale(SaturatingAdd(y, FState.dy), FDpi), 0, nullptr,
                layout->Shown.data(), static_cast<UINT>(layout->Shown.size()), nullptr);
    SelectObject(FDC, old);
}

void TWin32Canvas::Save() { FStack.push_back(FState); }

void TWin32Canvas::Restore() {
    if (FStack.empty()) return;
    FState = FStack.back();
    FStack.pop_back();
    Apply();
}

void TWin32Canvas::Translate(int dx, int dy) {
    FState.dx = SaturatingAdd(FState.dx, dx);
    FState.dy = SaturatingAdd(FState.dy, dy);
    FState.clip = {SaturatingAdd(FState.clip.Left, -static_cast<long long>(dx)),
                   SaturatingAdd(FState.clip.Top, -static_cast<long long>(dy)),
                   SaturatingAdd(FState.clip.Right, -static_cast<long long>(dx)),
                   SaturatingAdd(FState.clip.Bottom, -static_cast<long long>(dy))};
}

void TWin32Canvas::IntersectClip(const TRect& r) {
    FState.clip = FState.clip.Intersected(r);
    Apply();
}

// Above 100 % the pictures drawn at twice the size are shown, made smaller: sharper than the
// small ones made larger.
int TWin32Canvas::PixelRatio() const { return (FDpi + kBaseDpi - 1) / kBaseDpi; }

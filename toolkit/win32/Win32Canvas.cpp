#include "Win32Canvas.h"

#include <algorithm>
#include <cstring>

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

void TWin32Canvas::Draw(const Pixels& picture, const TRect& dest) {
    if (picture.Empty() || !dest.Intersects(FState.clip)) return;
    const RECT to = ToDevice(dest);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.Width;
    info.bmiHeader.biHeight = -picture.Height;  // top row first, as the pixels are kept
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(FDC, COLORONCOLOR);
    if (!picture.HasAlpha) {
        StretchDIBits(FDC, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, picture.Width,
                      picture.Height, picture.Argb.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        return;
    }
    // See-through pixels: blended over what is already there, the pixels being
    // premultiplied as AlphaBlend takes them.
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap) return;
    std::memcpy(bits, picture.Argb.data(), picture.Argb.size() * sizeof picture.Argb[0]);
    HDC source = CreateCompatibleDC(FDC);
    HGDIOBJ old = SelectObject(source, bitmap);
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    AlphaBlend(FDC, to.left, to.top, to.right - to.left, to.bottom - to.top, source, 0, 0, picture.Width,
               picture.Height, blend);
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(bitmap);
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
    ExtTextOutW(FDC, Scale(SaturatingAdd(x, FState.dx), FDpi), Scale(SaturatingAdd(y, FState.dy), FDpi), 0,
                nullptr, layout->Shown.data(), static_cast<UINT>(layout->Shown.size()), nullptr);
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

int TWin32Canvas::PixelRatio() const { return std::max(1, FDpi / kBaseDpi); }

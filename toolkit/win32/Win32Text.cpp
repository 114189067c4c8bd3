#include "Win32Text.h"

#include <map>
#include <tuple>

#include "AsciiText.h"
#include "Backend.h"

std::wstring Widen(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, out.data(), n);
    return out;
}

std::string Narrow(const std::wstring& utf16) {
    if (utf16.empty()) return {};
    const int size = static_cast<int>(utf16.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring OneLine(const std::string& utf8) {
    std::wstring text = Widen(utf8);
    for (wchar_t& c : text)
        if (c == L'\n' || c == L'\r' || c == 0x2028 || c == 0x2029) c = L' ';
    return text;
}

namespace {

// The first of the faces the system has, checked once.
const wchar_t* UiFace() {
    static const wchar_t* face = [] {
        for (const wchar_t* candidate : {L"Microsoft JhengHei UI", L"PMingLiU"}) {
            LOGFONTW wanted{};
            wanted.lfCharSet = DEFAULT_CHARSET;
            wcsncpy(wanted.lfFaceName, candidate, LF_FACESIZE - 1);
            bool found = false;
            HDC dc = GetDC(nullptr);
            EnumFontFamiliesExW(
                dc, &wanted,
                [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) -> int {
                    *reinterpret_cast<bool*>(found) = true;
                    return 0;
                },
                reinterpret_cast<LPARAM>(&found), 0);
            ReleaseDC(nullptr, dc);
            if (found) return candidate;
        }
        return static_cast<const wchar_t*>(nullptr);
    }();
    return face;
}

HFONT MakeFont(int height, bool bold) {
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfQuality = CLEARTYPE_QUALITY;
    if (const wchar_t* face = UiFace()) {
        wcsncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    } else {
        NONCLIENTMETRICSW metrics{};
        metrics.cbSize = sizeof metrics;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            wcsncpy(f.lfFaceName, metrics.lfMessageFont.lfFaceName, LF_FACESIZE - 1);
    }
    return CreateFontIndirectW(&f);
}

}  // namespace

HFONT FontFor(const TFont& font, int dpi) {
    // A handful of fonts in all: every control of one kind draws in the same one.
    static std::map<std::tuple<int, bool, int>, HFONT> fonts;
    const auto key = std::make_tuple(font.Height, font.Bold, dpi);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    // A negative height is the character height, a positive one the cell's; both scale.
    return fonts[key] = MakeFont(MulDiv(font.Height, dpi, kBaseDpi), font.Bold);
}

HFONT DialogFont(int dpi) { return FontFor(TFont{-12, clWindowText, false}, dpi); }

namespace Backend {

std::string LowerCase(const std::string& text) {
    const std::wstring wide = Widen(text);
    // Text that is not UTF-8 does not come back from the round trip as it was.
    if (Narrow(wide) != text) {
        std::string lowered = text;
        for (char& c : lowered) c = AsciiLower(c);
        return lowered;
    }
    if (wide.empty()) return text;
    const int size = static_cast<int>(wide.size());
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), size, nullptr, 0, nullptr,
                                nullptr, 0);
    if (n <= 0) return text;
    std::wstring lowered(static_cast<std::size_t>(n), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), size, lowered.data(), n, nullptr, nullptr, 0);
    return Narrow(lowered);
}

TSize TextExtent(const TFont& font, const std::string& text) {
    // Measured at the base density: the core lays out in pixels at 100 %.
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontFor(font, kBaseDpi));
    const std::wstring line = OneLine(text);
    SIZE size{};
    GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {static_cast<int>(size.cx), static_cast<int>(size.cy)};
}

}  // namespace Backend

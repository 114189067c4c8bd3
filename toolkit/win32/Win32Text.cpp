#include "Win32Text.h"

#include <map>
#include <tuple>
#include <vector>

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

// The face of the messages and the system's dialogs, where the UI face is missing.
std::wstring MessageFace() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) return {};
    return metrics.lfMessageFont.lfFaceName;
}

HFONT MakeFont(int height, bool bold, const wchar_t* face) {
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    f.lfCharSet = DEFAULT_CHARSET;
    f.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(f.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectW(&f);
}

}  // namespace

bool SomeFontDrawsTheTexts() {
    // A letter of the messages and the first character of the Add button's caption: a face
    // with a glyph for either draws the texts (Windows links the faces of the other script).
    const wchar_t kCharacters[] = {L'A', 0x65B0};
    std::vector<std::wstring> faces;
    if (const wchar_t* face = UiFace()) faces.emplace_back(face);
    faces.push_back(MessageFace());
    HDC dc = CreateCompatibleDC(nullptr);
    bool drawn = false;
    for (const std::wstring& face : faces) {
        HFONT font = MakeFont(-12, false, face.c_str());
        if (!font) continue;
        HGDIOBJ old = SelectObject(dc, font);
        WORD glyphs[2] = {0xFFFF, 0xFFFF};
        if (GetGlyphIndicesW(dc, kCharacters, 2, glyphs, GGI_MARK_NONEXISTING_GLYPHS) == 2)
            drawn = glyphs[0] != 0xFFFF || glyphs[1] != 0xFFFF;
        SelectObject(dc, old);
        DeleteObject(font);
        if (drawn) break;
    }
    DeleteDC(dc);
    return drawn;
}

HFONT FontFor(const TFont& font, int dpi) {
    // A handful of fonts in all: every control of one kind draws in the same one.
    static std::map<std::tuple<int, bool, int>, HFONT> fonts;
    const auto key = std::make_tuple(font.Height, font.Bold, dpi);
    if (auto it = fonts.find(key); it != fonts.end()) return it->second;
    // A negative height is the character height, a positive one the cell's; both scale.
    const wchar_t* face = UiFace();
    static const std::wstring messageFace = MessageFace();
    return fonts[key] = MakeFont(MulDiv(font.Height, dpi, kBaseDpi), font.Bold, face ? face : messageFace.c_str());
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
    const int n =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, wide.data(), size, nullptr, 0, nullptr, nullptr, 0);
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

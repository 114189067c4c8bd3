// Small value types shared by the whole toolkit: points, rectangles, colours, mouse state.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <functional>
#include <string>

class TObject;
class TComponent;

struct TPoint {
    int X = 0;
    int Y = 0;
    friend bool operator==(const TPoint&, const TPoint&) = default;
};

struct TSize {
    int cx = 0;
    int cy = 0;
};

// Left/top inclusive, right/bottom exclusive. Edges are kept as they come (even past
// INT_MAX arithmetic is avoided by callers through SaturatingAdd).
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    bool Intersects(const TRect& r) const {
        return !IsEmpty() && !r.IsEmpty() && Left < r.Right && r.Left < Right && Top < r.Bottom && r.Top < Bottom;
    }
    TRect Intersected(const TRect& r) const {
        return {std::max(Left, r.Left), std::max(Top, r.Top), std::min(Right, r.Right), std::min(Bottom, r.Bottom)};
    }
    TRect United(const TRect& r) const {
        if (IsEmpty()) return r;
        if (r.IsEmpty()) return *this;
        return {std::min(Left, r.Left), std::min(Top, r.Top), std::max(Right, r.Right), std::max(Bottom, r.Bottom)};
    }
    friend bool operator==(const TRect&, const TRect&) = default;
};

// Coordinates come from users and mouse arithmetic; they clamp at the ends of the
// integer range instead of wrapping.
inline int SaturatingAdd(int a, long long b) {
    long long sum = static_cast<long long>(a) + b;
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

inline TRect RectOf(int left, int top, int width, int height) {
    return {left, top, SaturatingAdd(left, width), SaturatingAdd(top, height)};
}

// The colours of the desktop's scheme that controls are drawn in; the backend gives each
// its value from the desktop's palette. Numbered as window descriptions store them.
enum class TSystemColor : std::uint8_t {
    ScrollBar = 0,
    Window = 5,
    WindowText = 8,
    BtnFace = 15,
    BtnShadow = 16,
    BtnText = 18,
    BtnHighlight = 20,
    DarkShadow3D = 21,
    Light3D = 22,
};

// A colour: 0x00BBGGRR for plain colours, or a system colour (high bit set, the low byte
// naming which one).
using TColor = std::int32_t;

constexpr TColor SystemColor(TSystemColor which) {
    return static_cast<TColor>(0x80000000u | static_cast<unsigned>(which));
}
constexpr bool IsSystemColor(TColor c) { return c < 0; }
constexpr TSystemColor SystemColorOf(TColor c) { return static_cast<TSystemColor>(c & 0xFF); }

constexpr TColor clScrollBar = SystemColor(TSystemColor::ScrollBar);
constexpr TColor clWindow = SystemColor(TSystemColor::Window);
constexpr TColor clWindowText = SystemColor(TSystemColor::WindowText);
constexpr TColor clBtnFace = SystemColor(TSystemColor::BtnFace);
constexpr TColor clBtnShadow = SystemColor(TSystemColor::BtnShadow);
constexpr TColor clBtnText = SystemColor(TSystemColor::BtnText);
constexpr TColor clBtnHighlight = SystemColor(TSystemColor::BtnHighlight);
constexpr TColor cl3DDkShadow = SystemColor(TSystemColor::DarkShadow3D);
constexpr TColor cl3DLight = SystemColor(TSystemColor::Light3D);
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor RGBColor(int r, int g, int b) { return r | (g << 8) | (b << 16); }
enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TMouseAction { Down, Move, Up };

// The members of a shift state, numbered as bits of the set: ssLeft is bit 3.
enum TShiftMember { ssShift = 0, ssAlt = 1, ssCtrl = 2, ssLeft = 3, ssRight = 4, ssMiddle = 5, ssDouble = 6 };

class TShiftState {
public:
    TShiftState() = default;
    TShiftState(std::initializer_list<TShiftMember> members) {
        for (auto m : members) Bits |= 1u << m;
    }
    bool Contains(TShiftMember m) const { return (Bits >> m) & 1u; }
    TShiftState& operator<<(TShiftMember m) {
        Bits |= 1u << m;
        return *this;
    }
    friend bool operator==(const TShiftState&, const TShiftState&) = default;

private:
    unsigned Bits = 0;
};

enum class TCursor { crDefault, crArrow, crHandPoint };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

// draw-pictures: draws every picture Classroom Map carries, at build time.
//
// Usage: draw-pictures OUTDIR
//
// Writes, byte-for-byte the same on every run:
//   map.jpg      The classroom map, 640x430, a progressive JFIF JPEG (YCbCr 4:2:0, quality 90,
//                four scans).
//                A green floor, RGB (9,142,37), seen from above. The teacher's desk is a short
//                light-wood bar with rounded ends covering x 249..372, y 17..47, with one faint
//                computer outline on it. Below it six rows of desks, light-wood bars spanning
//                x 57..566, 32 pixels high, tops at y 74, 134, 194, 252, 310 and 370, each with
//                ten faint computer outlines (monitor and keyboard) evenly spaced. The floor is
//                kept flat away from the desks so that the floor colour can be checked on screen.
//   glyph1.bmp   Toolbar "Add": an off-white desktop computer (monitor with a dark blue-violet
//                screen and a green lamp, on a flat system unit). Transparent colour black.
//   glyph2.bmp   Toolbar "Remove": the same computer struck through by a red X. Transparent black.
//   glyph3.bmp   Toolbar "Reset all": a dark-blue turn-back arrow, tail at the right, bending up
//                and over to the left into a large head pointing to the lower left.
//                Transparent colour white.
//   glyph4.bmp   Toolbar "Save": a dark-grey floppy disk seen slightly from the side, with a pale
//                yellow label and a red and blue patch near its lower edge. Transparent white.
//   mainicon.bmp The application icon: blue high-rise buildings with yellow lit windows, 4 bits
//                per pixel; colour-table index 0 (magenta) is the transparent ground.
//   AddPc.bmp    The sample computer icon installed for users: a small desktop computer on an
//                opaque light-grey tile with a darker 1-pixel border.
//   map@2x.jpg, glyph1@2x.bmp .. glyph4@2x.bmp, AddPc@2x.bmp
//                The same pictures drawn at twice the size (1280x860, 64x64), for screens with
//                two device pixels to a pixel: the program draws these there instead of
//                blowing up the small ones.
//   hicolor/NxN/apps/classroom-map.png (N = 16, 32, 48, 64, 128, 256)
//   hicolor/scalable/apps/classroom-map.svg
//                The application icon for the desktop's icon theme: the same buildings as
//                mainicon.bmp on a see-through ground, the 32-pixel one pixel for pixel the
//                window's icon.
//   mainicon.ico The same icon as a Windows icon file (16 to 64 pixels, 32 bits with alpha),
//                carried in the Windows program's resources.
//
// The glyphs are 32x32, 24 bits per pixel, uncompressed and bottom-up. The toolbar treats the
// bottom-left pixel's colour as see-through, so their outer edges are drawn hard: a pixel half
// blended into the background would show as a dark or light fringe on the button face.
//
// Only libjpeg, zlib and the standard library are used, so the tool builds before anything else.
// The drawing surface is in Canvas.h, the file formats in PictureWriters.cpp; this file holds
// the drawings and says where each is written.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

#include "Canvas.h"
#include "PictureWriters.h"

namespace {

using namespace pictures;

// ---------------------------------------------------------------------------------------------
// The classroom map

constexpr Color kFloor{9, 142, 37};
constexpr Color kWood{226, 194, 146};
constexpr Color kWoodRim{206, 172, 124};
constexpr Color kWoodLine{198, 163, 114};

// A monitor seen from above with its keyboard in front, centred on x, starting at top.
void DrawComputerOutline(Canvas& map, int centreX, int top) {
    map.FrameRect(centreX - 12, top, centreX + 11, top + 9, kWoodLine);       // monitor
    map.FillRect(centreX - 3, top + 10, centreX + 2, top + 11, kWoodLine);    // stand
    map.FrameRect(centreX - 10, top + 15, centreX + 9, top + 20, kWoodLine);  // keyboard
}

// A desk covering whole pixels x0..x1, y0..y1: light wood with rounded ends and a faint rim.
void DrawDesk(Canvas& map, int x0, int y0, int x1, int y1) {
    const double left = x0, top = y0, right = x1 + 1, bottom = y1 + 1;
    map.FillRoundRect(left, top, right, bottom, 9, kWoodRim, Edge::Smooth);
    map.FillRoundRect(left + 1, top + 1, right - 1, bottom - 1, 8, kWood, Edge::Smooth);
}

Canvas DrawClassroomMap(int scale) {
    Canvas map(640, 430, kFloor, scale);

    // Teacher's desk, with the teacher's computer in its middle.
    DrawDesk(map, 249, 17, 372, 47);
    DrawComputerOutline(map, 311, 22);

    // Six rows of ten computers; each computer gets an equal share of its row.
    constexpr int kRowLeft = 57, kRowRight = 566, kRowHeight = 32, kPerRow = 10;
    constexpr std::array kRowTops{74, 134, 194, 252, 310, 370};
    const double share = double(kRowRight - kRowLeft + 1) / kPerRow;
    for (int top : kRowTops) {
        DrawDesk(map, kRowLeft, top, kRowRight, top + kRowHeight - 1);
        for (int i = 0; i < kPerRow; ++i)
            DrawComputerOutline(map, static_cast<int>(std::lround(kRowLeft + share * (i + 0.5))),
                                top + 5);
    }
    return map;
}

// ---------------------------------------------------------------------------------------------
// Toolbar glyphs

constexpr Color kTransparentBlack{0, 0, 0};
constexpr Color kTransparentWhite{255, 255, 255};
constexpr Color kOutline{64, 64, 64};

// The off-white desktop computer of the Add and Remove buttons, drawn on a black background.
void DrawDesktopComputer(Canvas& glyph) {
    constexpr Color kCase{236, 232, 218};
    constexpr Color kCaseShade{190, 186, 172};
    constexpr Color kScreen{56, 36, 132};
    constexpr Color kScreenGlare{96, 80, 176};
    constexpr Color kLamp{0, 208, 64};

    // Monitor: case, screen, a glare line on the screen and the power lamp below it.
    glyph.FillRect(6, 2, 25, 19, kOutline);
    glyph.FillRect(7, 3, 24, 18, kCase);
    glyph.FillRect(23, 4, 24, 18, kCaseShade);
    glyph.FillRect(9, 5, 22, 14, kOutline);
    glyph.FillRect(10, 6, 21, 13, kScreen);
    glyph.FillRect(11, 7, 14, 7, kScreenGlare);
    glyph.FillRect(11, 8, 11, 9, kScreenGlare);
    glyph.FillRect(19, 16, 20, 17, kLamp);

    // Neck between monitor and system unit.
    glyph.FillRect(12, 20, 19, 21, kOutline);
    glyph.FillRect(13, 20, 18, 20, kCaseShade);

    // Flat system unit with a drive slot and a button.
    glyph.FillRect(2, 22, 29, 29, kOutline);
    glyph.FillRect(3, 23, 28, 28, kCase);
    glyph.FillRect(3, 28, 28, 28, kCaseShade);
    glyph.FillRect(5, 25, 13, 25, kOutline);
    glyph.FillRect(24, 25, 26, 26, kCaseShade);
}

Canvas DrawAddGlyph(int scale) {
    Canvas glyph(32, 32, kTransparentBlack, scale);
    DrawDesktopComputer(glyph);
    return glyph;
}

Canvas DrawRemoveGlyph(int scale) {
    constexpr Color kRed{220, 16, 16};
    Canvas glyph(32, 32, kTransparentBlack, scale);
    DrawDesktopComputer(glyph);
    glyph.Line({2.5, 2.5}, {29.5, 29.5}, 4, kRed, Edge::Hard);
    glyph.Line({29.5, 2.5}, {2.5, 29.5}, 4, kRed, Edge::Hard);
    return glyph;
}

Canvas DrawResetGlyph(int scale) {
    constexpr Color kArrow{16, 40, 140};
    Canvas glyph(32, 32, kTransparentWhite, scale);

    // The thin tail rises at the right, then swells as it turns over the top to the left,
    // where the head carries on along the curve's last direction: down and to the left.
    const Point centre{19, 16};
    constexpr double kRadius = 9.5, kTailWidth = 2.5, kNeckWidth = 5, kEndDegrees = 140;
    glyph.Line({centre.x + kRadius, 28.5}, {centre.x + kRadius, centre.y}, kTailWidth, kArrow,
               Edge::Hard);
    auto curve = [=](double px, double py) {
        double degrees = std::atan2(centre.y - py, px - centre.x) * 180 / std::numbers::pi;
        if (degrees < -90)
            degrees += 360;
        if (degrees < 0 || degrees > kEndDegrees)
            return false;
        const double width = kTailWidth + (kNeckWidth - kTailWidth) * degrees / kEndDegrees;
        return std::abs(std::hypot(px - centre.x, py - centre.y) - kRadius) <= width / 2;
    };
    const double outer = kRadius + kNeckWidth;
    glyph.FillShape(centre.x - outer, centre.y - outer, centre.x + outer, centre.y + 1, curve,
                    kArrow, Edge::Hard);

    const double angle = kEndDegrees * std::numbers::pi / 180;
    const Point end{centre.x + kRadius * std::cos(angle), centre.y - kRadius * std::sin(angle)};
    const Point along{-std::sin(angle), -std::cos(angle)};  // direction of travel at the end
    const Point across{along.y, -along.x};
    constexpr double kHeadLength = 12, kHeadHalfWidth = 8.5;
    glyph.FillPolygon({{end.x + across.x * kHeadHalfWidth, end.y + across.y * kHeadHalfWidth},
                       {end.x - across.x * kHeadHalfWidth, end.y - across.y * kHeadHalfWidth},
                       {end.x + along.x * kHeadLength, end.y + along.y * kHeadLength}},
                      kArrow, Edge::Hard);
    return glyph;
}

Canvas DrawSaveGlyph(int scale) {
    constexpr Color kDisk{72, 74, 82};
    constexpr Color kDiskEdge{40, 40, 46};
    constexpr Color kDiskSide{110, 112, 122};
    constexpr Color kLabel{255, 250, 170};
    constexpr Color kLabelLine{190, 180, 110};
    constexpr Color kRed{210, 30, 30};
    constexpr Color kBlue{30, 70, 210};
    Canvas glyph(32, 32, kTransparentWhite, scale);

    // Seen slightly from the side: the square face leans to the right, and its left edge
    // shows as a lighter strip.
    constexpr double kLean = 3;
    auto face = [](double x, double y) { return Point{x + kLean * (29 - y) / 27, y}; };
    glyph.FillPolygon({face(2, 2), face(27, 2), face(29, 4), face(29, 30), face(2, 30)}, kDiskEdge,
                      Edge::Hard);
    glyph.FillPolygon({face(3, 3), face(26.5, 3), face(28, 4.5), face(28, 29), face(3, 29)},
                      kDisk, Edge::Smooth);
    glyph.FillPolygon({face(2, 2), face(4, 2), face(4, 30), face(2, 30)}, kDiskSide, Edge::Hard);

    // Label on the upper part, with two writing lines.
    glyph.FillPolygon({face(7, 3), face(24, 3), face(24, 16), face(7, 16)}, kLabel, Edge::Smooth);
    glyph.Line(face(9.5, 8), face(21.5, 8), 1, kLabelLine, Edge::Smooth);
    glyph.Line(face(9.5, 11.5), face(21.5, 11.5), 1, kLabelLine, Edge::Smooth);

    // Red and blue patch near the lower edge.
    glyph.FillPolygon({face(10, 21), face(15.5, 21), face(15.5, 27), face(10, 27)}, kRed,
                      Edge::Smooth);
    glyph.FillPolygon({face(15.5, 21), face(21, 21), face(21, 27), face(15.5, 27)}, kBlue,
                      Edge::Smooth);
    return glyph;
}

// ---------------------------------------------------------------------------------------------
// Application icon (16 colours) and the sample computer icon

// Index 0 is the transparent ground and its colour is used nowhere else.
constexpr std::array<Color, 16> kIconPalette{{
    {255, 0, 255},    // 0 transparent ground
    {0, 0, 0},        // 1 black
    {0, 0, 128},      // 2 navy
    {0, 0, 255},      // 3 blue
    {0, 128, 255},    // 4 sky blue
    {128, 192, 255},  // 5 pale blue
    {255, 255, 0},    // 6 yellow
    {192, 160, 0},    // 7 dim yellow
    {64, 64, 64},     // 8 dark grey
    {128, 128, 128},  // 9 grey
    {192, 192, 192},  // 10 light grey
    {255, 255, 255},  // 11 white
    {0, 64, 160},     // 12 deep blue
    {0, 128, 0},      // 13 green
    {128, 0, 0},      // 14 maroon
    {255, 0, 0},      // 15 red
}};

// The application icon is a list of rectangles on the 32x32 grid, painted in order. The
// 16-colour bitmap, the desktop theme's pictures at every size and the scalable drawing
// are all made from this one list, so they cannot drift apart.
struct IconRect {
    int x0, y0, x1, y1;  // whole pixels of the 32x32 icon, inclusive
    int colour;          // index into kIconPalette
};

struct Tower {
    int left, top, right;  // whole pixels; every tower stands on the same ground line
    int face, shade;       // palette indices
    int litPattern;        // varies which windows are lit
};

std::vector<IconRect> MainIconPlan() {
    constexpr int kGround = 30;  // bottom row stays transparent ground
    std::vector<IconRect> plan;

    // Back to front, so nearer towers cover the ones behind.
    constexpr std::array<Tower, 4> kTowers{{
        {14, 1, 23, 12, 2, 1},
        {3, 8, 12, 4, 12, 2},
        {22, 11, 29, 4, 12, 3},
        {9, 15, 18, 3, 2, 4},
    }};
    for (const Tower& t : kTowers) {
        plan.push_back({t.left, t.top, t.right, kGround, 2});  // outline
        plan.push_back({t.left + 1, t.top + 1, t.right - 1, kGround, t.face});
        plan.push_back({t.right - 2, t.top + 1, t.right - 1, kGround, t.shade});
        if (t.top <= 4)  // an antenna on the tallest tower
            plan.push_back({(t.left + t.right) / 2, 0, (t.left + t.right) / 2, t.top, 9});
        for (int y = t.top + 3; y <= kGround - 3; y += 3) {
            for (int x = t.left + 2; x + 1 <= t.right - 3; x += 3) {
                const bool lit = (x * 7 + y * 3 + t.litPattern * 5) % 5 != 0;
                plan.push_back({x, y, x + 1, y + 1, lit ? 6 : 7});
            }
        }
    }
    plan.push_back({1, kGround, 30, kGround, 8});  // the street
    return plan;
}

Canvas DrawMainIcon() {
    Canvas icon(32, 32, kIconPalette[0]);
    for (const IconRect& r : MainIconPlan())
        icon.FillRect(r.x0, r.y0, r.x1, r.y1, kIconPalette[r.colour]);
    return icon;
}

// The application icon at `size` pixels square on a see-through ground. Every edge is put
// on the nearest pixel boundary, so the icon stays as sharp as the bitmap at 16 and 48 pixels
// too, and no rectangle shrinks to nothing; at 32 pixels every pixel is the bitmap's.
RgbaPicture DrawThemeIcon(int size) {
    RgbaPicture icon{size, size, std::vector<std::array<std::uint8_t, 4>>(static_cast<std::size_t>(size) * size)};
    auto edge = [size](int units) { return static_cast<int>(std::lround(units * size / 32.0)); };
    for (const IconRect& r : MainIconPlan()) {
        const int left = edge(r.x0), top = edge(r.y0);
        const int right = std::max(left + 1, edge(r.x1 + 1)), bottom = std::max(top + 1, edge(r.y1 + 1));
        const Color c = kIconPalette[r.colour];
        for (int y = top; y < std::min(bottom, size); ++y)
            for (int x = left; x < std::min(right, size); ++x)
                icon.pixels[static_cast<std::size_t>(y) * size + x] = {c.r, c.g, c.b, 255};
    }
    return icon;
}

std::string HexColour(Color c) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// The same rectangles as a scalable drawing on the 32x32 grid.
std::string MainIconSvg() {
    std::string svg =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- Classroom Map: blue high-rise buildings with yellow lit windows -->\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\" viewBox=\"0 0 32 32\">\n";
    for (const IconRect& r : MainIconPlan()) {
        svg += "  <rect x=\"" + std::to_string(r.x0) + "\" y=\"" + std::to_string(r.y0) + "\" width=\"" +
               std::to_string(r.x1 - r.x0 + 1) + "\" height=\"" + std::to_string(r.y1 - r.y0 + 1) +
               "\" fill=\"" + HexColour(kIconPalette[r.colour]) + "\"/>\n";
    }
    svg += "</svg>\n";
    return svg;
}

Canvas DrawSampleComputerIcon(int scale) {
    constexpr Color kTile{228, 228, 228};
    constexpr Color kBorder{128, 128, 128};
    constexpr Color kCase{244, 242, 236};
    constexpr Color kLine{72, 72, 72};
    constexpr Color kScreen{40, 80, 170};
    constexpr Color kScreenGlare{110, 150, 220};
    constexpr Color kLamp{0, 190, 60};
    constexpr Color kKey{200, 200, 196};
    Canvas icon(32, 32, kTile, scale);
    icon.FrameRect(0, 0, 31, 31, kBorder);

    // Monitor with its screen and stand.
    icon.FillRect(4, 4, 21, 18, kLine);
    icon.FillRect(5, 5, 20, 17, kCase);
    icon.FillRect(7, 7, 18, 15, kLine);
    icon.FillRect(8, 8, 17, 14, kScreen);
    icon.FillRect(9, 9, 11, 9, kScreenGlare);
    icon.FillRect(9, 10, 9, 11, kScreenGlare);
    icon.FillRect(10, 19, 15, 20, kLine);

    // Tower at the right, with a drive slot and a lamp.
    icon.FillRect(23, 6, 28, 26, kLine);
    icon.FillRect(24, 7, 27, 25, kCase);
    icon.FillRect(25, 9, 26, 9, kLine);
    icon.FillRect(25, 12, 26, 12, kLine);
    icon.FillRect(25, 22, 25, 22, kLamp);

    // Keyboard in front.
    icon.FillRect(3, 22, 21, 27, kLine);
    icon.FillRect(4, 23, 20, 26, kCase);
    if (scale == 1) {
        for (int x = 5; x <= 19; x += 2) {
            icon.Set(x, 24, kKey);
            icon.Set(x, 25, kKey);
        }
        return icon;
    }
    // With finer pixels the keys are drawn as they are: two rows of small keys above a
    // space bar, and a round lamp.
    auto key = [&](double left, double top, double right, double bottom) {
        icon.FillRoundRect(left, top, right, bottom, 0, kKey, Edge::Hard);
    };
    for (double x = 4.5; x + 1 <= 20.5; x += 1) {
        key(x, 23.5, x + 0.5, 24);
        key(x + 0.5, 24.5, x + 1, 25);
    }
    key(8, 25.5, 17, 26);
    icon.FillRect(25, 22, 25, 22, kCase);
    icon.FillCircle({25.5, 22.5}, 0.75, kLamp, Edge::Smooth);
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: draw-pictures OUTDIR\n";
        return 2;
    }
    try {
        const std::filesystem::path dir = argv[1];
        std::filesystem::create_directories(dir);
        // Each picture the window shows, at its own size and again at twice the size.
        for (int scale : {1, 2}) {
            const std::string at = scale == 1 ? "" : "@2x";
            WriteProgressiveJpeg(DrawClassroomMap(scale), dir / ("map" + at + ".jpg"), 90);
            WriteBmp24(DrawAddGlyph(scale), dir / ("glyph1" + at + ".bmp"));
            WriteBmp24(DrawRemoveGlyph(scale), dir / ("glyph2" + at + ".bmp"));
            WriteBmp24(DrawResetGlyph(scale), dir / ("glyph3" + at + ".bmp"));
            WriteBmp24(DrawSaveGlyph(scale), dir / ("glyph4" + at + ".bmp"));
            WriteBmp24(DrawSampleComputerIcon(scale), dir / ("AddPc" + at + ".bmp"));
        }
        WriteBmp4(DrawMainIcon(), kIconPalette, dir / "mainicon.bmp");

        // The application icon for the desktop's icon theme.
        for (int size : {16, 32, 48, 64, 128, 256}) {
            const std::string folder = std::to_string(size) + "x" + std::to_string(size);
            std::filesystem::create_directories(dir / "hicolor" / folder / "apps");
            WritePng(DrawThemeIcon(size), dir / "hicolor" / folder / "apps" / "classroom-map.png");
        }
        std::filesystem::create_directories(dir / "hicolor" / "scalable" / "apps");
        WriteText(MainIconSvg(), dir / "hicolor" / "scalable" / "apps" / "classroom-map.svg");
        // And for the Windows program's resources.
        std::vector<RgbaPicture> windowsIcon;
        for (int size : {16, 24, 32, 48, 64}) windowsIcon.push_back(DrawThemeIcon(size));
        WriteIco(windowsIcon, dir / "mainicon.ico");
    } catch (const std::exception& e) {
        std::cerr << "draw-pictures: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

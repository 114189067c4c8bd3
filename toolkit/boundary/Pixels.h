// A decoded picture in memory: what every picture kind turns into before it is drawn.
#pragma once

#include <cstdint>
#include <vector>

// Rows top to bottom, one 0xAARRGGBB word a pixel, premultiplied alpha (so a fully
// transparent pixel is 0). Opaque pictures keep alpha at 0xFF everywhere.
struct Pixels {
    int Width = 0;
    int Height = 0;
    std::vector<std::uint32_t> Argb;
    bool HasAlpha = false;  // some pixels are (fully) transparent

    bool Empty() const { return Width <= 0 || Height <= 0; }
    std::uint32_t At(int x, int y) const { return Argb[static_cast<std::size_t>(y) * Width + x]; }
};

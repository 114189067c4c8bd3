// The toolkit's own reader of Windows bitmap (.bmp) files: a picture read from a file outside
// the program (a user's own) may hold anything, so this reader must give the exact errors
// the user sees and survive any file content.
#pragma once

#include "Pixels.h"

#include <cstddef>
#include <cstdint>

// The largest bitmap the reader agrees to create. With at most 65535 pixels a side, every size
// computed from a header (row bytes, data bytes, pixel count) stays far inside 64 bits; 64 Mi
// pixels is a 256 MiB picture, far beyond any icon or glyph, so a header asking for more is
// refused with EOutOfResources before any memory is reserved for it.
struct BitmapLimits {
    std::int64_t MaxSide = 65535;
    std::int64_t MaxPixels = std::int64_t{64} << 20;
};
inline constexpr BitmapLimits DefaultBitmapLimits{};

// Decodes a whole .bmp file held in memory into opaque pixels (any alpha channel of the file
// is ignored, as a plain bitmap draw does). An empty input gives an empty picture.
// Throws EReadError("Stream read error") when the file ends early, EInvalidGraphic("Bitmap
// image is not valid") for a header or compressed data it cannot accept, and
// EOutOfResources("Out of system resources") for a bitmap above the limits.
Pixels ReadBitmap(const std::uint8_t* data, std::size_t size);

// The same within tighter limits, for a caller that wants less memory at stake (the fuzzer:
// a few bytes of compressed data may describe a bitmap of the full size). Limits above the
// defaults are held to the defaults.
Pixels ReadBitmap(const std::uint8_t* data, std::size_t size, const BitmapLimits& limits);

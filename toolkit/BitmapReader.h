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

// Pixel data start within the first 16 MiB of a file: after the headers and colour table
// (about a kilobyte at most) there is room for anything a writer puts between them, and a
// file that says its pixels lie further in is refused as not valid, without being read.
inline constexpr std::uint64_t MaxPixelDataOffset = std::uint64_t{16} << 20;

// The file's first bytes that hold all its headers and its colour table, at their largest:
// the file header, the largest info header and a table of 256 four-byte colours.
inline constexpr std::size_t BitmapHeadBytes = 14 + 124 + 256 * 4;

// How many bytes from the start of a bitmap file the reader can use, judged from `head`, the
// file's first BitmapHeadBytes bytes (or all of it, when it is shorter). A bitmap within the
// limits takes its headers, its colour table and the pixel data it can hold; ReadBitmap never
// looks past them, so the rest of a larger file need not be read. For headers the reader
// refuses this is the head's own size, since the head then holds the reader's answer.
// ReadBitmap of the file's first BitmapBytesUsed bytes gives what it gives for the whole file.
std::uint64_t BitmapBytesUsed(const std::uint8_t* head, std::size_t size);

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

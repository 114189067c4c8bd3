// The file formats draw-pictures writes its pictures in: uncompressed Windows bitmaps, a
// progressive JPEG, PNG, Windows icons and plain text. Each writer throws std::runtime_error when the file
// cannot be written.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "Canvas.h"

namespace pictures {

// 24 bits per pixel, bottom-up.
void WriteBmp24(const Canvas& canvas, const std::filesystem::path& path);
// 4 bits per pixel with the given colour table: every pixel of the canvas must be one of
// the 16 palette colours exactly.
void WriteBmp4(const Canvas& canvas, const std::array<Color, 16>& palette, const std::filesystem::path& path);
// A progressive JFIF JPEG, YCbCr 4:2:0, in four scans.
void WriteProgressiveJpeg(const Canvas& canvas, const std::filesystem::path& path, int quality);
// An 8-bit RGBA PNG.
void WritePng(const RgbaPicture& picture, const std::filesystem::path& path);
// A Windows icon file of the pictures (each at most 256 pixels square), 32 bits with alpha.
void WriteIco(const std::vector<RgbaPicture>& pictures, const std::filesystem::path& path);
void WriteText(const std::string& text, const std::filesystem::path& path);

}  // namespace pictures

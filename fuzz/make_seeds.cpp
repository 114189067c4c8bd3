// Writes the starting inputs of the fuzz targets, one folder each: small files of every kind
// each reader knows, so the fuzzers begin deep inside the formats instead of guessing their
// magic numbers. The build adds the program's own pictures and window description.
//
//   make-fuzz-seeds <folder>   writes <folder>/{bitmap,jpeg,strtoint,description}/...
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <optional>

#include "PictureFiles.h"

namespace {

using picture_files::BI_BITFIELDS;
using picture_files::BI_RLE4;
using picture_files::BI_RLE8;
using picture_files::Bmp;
using picture_files::Build;
using picture_files::Bytes;
using picture_files::EncodeJpeg;
using picture_files::JpegSettings;
namespace fs = std::filesystem;

// Creates or replaces one file and throws if the stream has failed; every seed is written through
// here, and main turns the exception into exit code 1. Files already in the folder under other
// names stay.
void Write(const fs::path& path, const Bytes& bytes)
{
    // An ofstream creates a file but not its folder, so the folder comes first. One that already
    // exists is no error, which lets each seed ask again.
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The stream reports nothing by itself. A failed open leaves it in a failed state that the
    // write does not clear, so this test after the write catches that case too.
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// The bytes go out unchanged, since Write opens in binary mode: "\r\n" and a lone "\n" stay as
// written, and an empty text gives a file of zero bytes.
void WriteText(const fs::path& path, const std::string& text) { Write(path, Bytes(text.begin(), text.end())); }

// --- Bitmap files ------------------------------------------------------------------------------

// A pattern of bytes, so that rows and pixels differ from each other.
Bytes Pattern(std::size_t size)
{
    Bytes bytes(size);
    // The cast keeps the low eight bits: 11, 48, 85 and so on up to 233 at i = 6, then 270 becomes
    // 14. As 37 is odd, no value repeats within 256 bytes.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

// Each Pattern size is the row length, padded to four bytes as bitmaps require, times two rows.
// Four pixels of 1 bit take one byte, padded to 4, so 8 in all; at 24 bits they take 12, so 24 in
// all. Change the size or depth of a picture and its data must follow.
void WriteBitmaps(const fs::path& dir)
{
    const std::vector<std::uint32_t> four{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<std::uint32_t> sixteen;
    // Sixteen even greys from black to white, as the factor repeats the digit in all three
    // channels: 5 gives 0x555555 and 15 gives 0xFFFFFF.
    for (std::uint32_t i = 0; i < 16; ++i)
        sixteen.push_back(i * 0x111111);
    Write(dir / "core12_1bpp.bmp", Build(Bmp().Header(12).Size(4, 2).Bits(1).Colours({0, 0xFFFFFF}).Data(Pattern(8))));
    Write(dir / "core12_24bpp.bmp", Build(Bmp().Header(12).Size(4, 2).Data(Pattern(24))));
    Write(dir / "info40_4bpp.bmp", Build(Bmp().Size(4, 2).Bits(4).ColoursUsed(16).Colours(sixteen).Data(Pattern(8))));
    Write(dir / "info40_8bpp.bmp", Build(Bmp().Size(4, 2).Bits(8).ColoursUsed(4).Colours(four).Data(Pattern(8))));
    Write(dir / "info40_16bpp.bmp", Build(Bmp().Size(4, 2).Bits(16).Data(Pattern(16))));
    // A negative height marks rows stored from the top down. The picture still has two rows, so
    // the data is 4 * 4 * 2 = 32 bytes.
    Write(dir / "info40_32bpp_top_down.bmp", Build(Bmp().Size(4, -2).Bits(32).Data(Pattern(32))));
    Write(dir / "info40_bitfields565.bmp",
          Build(Bmp().Size(4, 2).Bits(16, BI_BITFIELDS).Masks({0xF800, 0x07E0, 0x001F}).Data(Pattern(16))));
    Write(dir / "v5_bitfields32.bmp", Build(Bmp().Header(124).Size(4, 2).Bits(32, BI_BITFIELDS)
                                              .Masks({0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000})
                                              .Data(Pattern(32))));
    Write(dir / "v4_8bpp.bmp", Build(Bmp().Header(108).Size(4, 2).Bits(8).ColoursUsed(4).Colours(four).Data(Pattern(8))));
    // Runs, end of line, a move, absolute pixels and the end marker.
    Write(dir / "rle8.bmp", Build(Bmp().Size(4, 2).Bits(8, BI_RLE8).ColoursUsed(4).Colours(four)
                                    .Data({2, 1, 0, 2, 1, 0, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1})));
    // 3, 0x12 is a run of three pixels alternating colours 1, 2, 1; 0, 0 ends the line; 0, 3
    // announces three literal pixels, 4, 5 and 6, whose last half byte is filler; 0, 1 ends the
    // picture.
    Write(dir / "rle4.bmp", Build(Bmp().Size(4, 2).Bits(4, BI_RLE4).ColoursUsed(16).Colours(sixteen)
                                    .Data({3, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1})));
}

// --- JPEG files --------------------------------------------------------------------------------

// A smooth picture with a few sharp edges.
void WriteJpeg(const fs::path& path, const JpegSettings& s)
{
    std::vector<JSAMPLE> samples;
    // Rows run from the top, with the components of a pixel side by side. The last term adds 90 in
    // every other 4 by 4 square: x = 5, y = 2, c = 1 gives 65 + 28 + 90 = 183. Larger sums wrap in
    // an 8-bit sample, which adds more edges.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < s.components; ++c)
                samples.push_back(static_cast<JSAMPLE>(x * 13 + y * 7 * (c + 1) + ((x / 4 + y / 4) % 2) * 90));
    // An empty result is reported and skipped, not treated as a failure, because a libjpeg may be
    // built without arithmetic coding. The remaining seeds are still written and the exit code
    // stays 0.
    if (const std::optional<Bytes> bytes = EncodeJpeg(s, samples))
        Write(path, *bytes);
    else
        std::cerr << "make-fuzz-seeds: this libjpeg cannot write " << path.filename().string() << "; left out\n";
}

// Each call names only the settings that differ from the defaults of JpegSettings. Designated
// initialisers must keep the order in which the fields are declared, or the call does not compile.
void WriteJpegs(const fs::path& dir)
{
    WriteJpeg(dir / "baseline_420.jpg", {});
    // Neither 13 nor 7 is a multiple of the 8-pixel block, so the right and bottom blocks are only
    // partly covered by the picture.
    WriteJpeg(dir / "baseline_444_odd_size.jpg", {.width = 13, .height = 7, .fullChroma = true});
    WriteJpeg(dir / "grayscale.jpg", {.components = 1});
    WriteJpeg(dir / "progressive.jpg", {.width = 24, .height = 17, .progressive = true});
    WriteJpeg(dir / "progressive_grayscale.jpg", {.components = 1, .progressive = true});
    WriteJpeg(dir / "restart_intervals.jpg", {.width = 32, .height = 32, .restartRows = 1});
    WriteJpeg(dir / "arithmetic.jpg", {.arithmetic = true});
    WriteJpeg(dir / "arithmetic_progressive.jpg", {.progressive = true, .arithmetic = true});
    WriteJpeg(dir / "quality_100.jpg", {.width = 8, .height = 8, .quality = 100});
}

// --- Texts ---------------------------------------------------------------------------------------

void WriteNumbers(const fs::path& dir)
{
    // File name first, then the exact text. Names must differ, since a later entry would overwrite
    // an earlier one. The limits sit on both sides of the 32-bit edge: 2147483647 fits and
    // 2147483648 does not. The fullwidth digit is three UTF-8 bytes.
    const std::vector<std::pair<std::string, std::string>> numbers{
        {"zero", "0"},           {"default_answer", "75"},  {"negative", "-12"},
        {"plus", "+7"},          {"smallest", "-2147483648"}, {"largest", "2147483647"},
        {"one_past", "2147483648"}, {"leading_blanks", "   42"}, {"trailing_blank", "42 "},
        {"dollar_hex", "$7FFFFFFF"}, {"hex_minus_one", "$FFFFFFFF"}, {"x_hex", "x1f"},
        {"0x_hex", "0X00ff"},    {"leading_zeros", "000000000000012"}, {"letters", "abc"},
        {"empty", ""},           {"sign_only", "-"},        {"fullwidth_digit", "\xEF\xBC\x91"},
    };
    // No newline is added: the fuzz target passes the whole file to StrToInt, so it would become
    // part of the number's text.
    for (const auto& [name, text] : numbers)
        WriteText(dir / name, text);
}

void WriteDescriptions(const fs::path& dir)
{
    // Every value kind, a comment, blank lines, nesting, and an apostrophe in quoted text.
    WriteText(dir / "every_value_kind.form",
              "object Form1: TForm1\n"
              "  // a comment\n"
              "\n"
              "  Left = -208\n"
              "  Caption = 'It''s the classroom'\n"
              "  Font.Style = [fsBold, fsItalic]\n"
              "  Anchors = []\n"
              "  Color = clBtnFace\n"
              "  object Panel1: TPanel\n"
              "    object Label1: TLabel\n"
              "      Caption = '\xE6\x96\xB0\xE5\xA2\x9E'\n"
              "    end\n"
              "  end\n"
              "  Top = 71\n"
              "end\n");
    WriteText(dir / "crlf_lines.form", "object Form1: TForm1\r\n  Width = 648\r\n  object Image1: TImage\r\n  end\r\nend\r\n");
    // Here the closing "end" is cut off by the end of the file instead of a line break.
    WriteText(dir / "no_final_newline.form", "object A: B\nend");
}

} // namespace

// Returns 2 for a wrong call, 1 when a seed cannot be written and 0 otherwise. The first exception
// stops the run, and the seeds written before it remain.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: make-fuzz-seeds <folder>\n";
        return 2;
    }
    try {
        const fs::path dir = argv[1];
        WriteBitmaps(dir / "bitmap");
        WriteJpegs(dir / "jpeg");
        WriteNumbers(dir / "strtoint");
        WriteDescriptions(dir / "description");
    } catch (const std::exception& e) {
        std::cerr << "make-fuzz-seeds: " << e.what() << '\n';
        return 1;
    }
    return 0;
}

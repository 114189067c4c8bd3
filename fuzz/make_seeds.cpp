// Writes the starting inputs of the fuzz targets, one folder each: small files of every kind
// each reader knows, so the fuzzers begin deep inside the formats instead of guessing their
// magic numbers. The build adds the program's own pictures and window description.
//
//   make-fuzz-seeds <folder>   writes <folder>/{bitmap,jpeg,strtoint,description}/...
#include <csetjmp>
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

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>

namespace {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

void Write(const fs::path& path, const Bytes& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const fs::path& path, const std::string& text) { Write(path, Bytes(text.begin(), text.end())); }

// --- Bitmap files ------------------------------------------------------------------------------

class LittleEndian {
public:
    LittleEndian& U8(unsigned v)
    {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        return *this;
    }
    LittleEndian& U16(unsigned v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
    LittleEndian& U32(std::uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
    LittleEndian& Append(const Bytes& more)
    {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }
    const Bytes& Result() const { return bytes_; }

private:
    Bytes bytes_;
};

struct BitmapSeed {
    std::uint32_t headerSize = 40;
    std::int32_t width = 4;
    std::int32_t height = 2;  // negative: top-down
    unsigned bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> colours;  // 0xRRGGBB
    std::vector<std::uint32_t> masks;    // written after a 40-byte header, inside longer ones
    Bytes pixels;
};

Bytes Bitmap(const BitmapSeed& s)
{
    LittleEndian info;
    if (s.headerSize == 12) {
        info.U32(12).U16(static_cast<unsigned>(s.width)).U16(static_cast<unsigned>(s.height)).U16(1).U16(s.bitCount);
    } else {
        info.U32(s.headerSize).U32(static_cast<std::uint32_t>(s.width)).U32(static_cast<std::uint32_t>(s.height));
        info.U16(1).U16(s.bitCount).U32(s.compression).U32(static_cast<std::uint32_t>(s.pixels.size()));
        info.U32(2835).U32(2835).U32(static_cast<std::uint32_t>(s.colours.size())).U32(0);
        if (s.headerSize > 40) {
            for (std::size_t i = 0; i < 4; ++i)
                info.U32(i < s.masks.size() ? s.masks[i] : 0);
            while (info.Result().size() < s.headerSize)
                info.U8(0);
        } else {
            for (std::uint32_t mask : s.masks)
                info.U32(mask);
        }
    }
    for (std::uint32_t c : s.colours) {
        info.U8(c & 0xFF).U8(c >> 8 & 0xFF).U8(c >> 16 & 0xFF);
        if (s.headerSize != 12)
            info.U8(0);
    }
    const auto offset = static_cast<std::uint32_t>(14 + info.Result().size());
    LittleEndian file;
    file.U8('B').U8('M').U32(offset + static_cast<std::uint32_t>(s.pixels.size())).U32(0).U32(offset);
    return file.Append(info.Result()).Append(s.pixels).Result();
}

// A pattern of bytes, so that rows and pixels differ from each other.
Bytes Pattern(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
    return bytes;
}

void WriteBitmaps(const fs::path& dir)
{
    const std::vector<std::uint32_t> four{0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<std::uint32_t> sixteen;
    for (std::uint32_t i = 0; i < 16; ++i)
        sixteen.push_back(i * 0x111111);
    Write(dir / "core12_1bpp.bmp", Bitmap({.headerSize = 12, .bitCount = 1, .colours = {0, 0xFFFFFF}, .pixels = Pattern(8)}));
    Write(dir / "core12_24bpp.bmp", Bitmap({.headerSize = 12, .pixels = Pattern(24)}));
    Write(dir / "info40_4bpp.bmp", Bitmap({.bitCount = 4, .colours = sixteen, .pixels = Pattern(8)}));
    Write(dir / "info40_8bpp.bmp", Bitmap({.bitCount = 8, .colours = four, .pixels = Pattern(8)}));
    Write(dir / "info40_16bpp.bmp", Bitmap({.bitCount = 16, .pixels = Pattern(16)}));
    Write(dir / "info40_32bpp_top_down.bmp", Bitmap({.height = -2, .bitCount = 32, .pixels = Pattern(32)}));
    Write(dir / "info40_bitfields565.bmp",
          Bitmap({.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}, .pixels = Pattern(16)}));
    Write(dir / "v5_bitfields32.bmp", Bitmap({.headerSize = 124, .bitCount = 32, .compression = 3,
                                              .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
                                              .pixels = Pattern(32)}));
    Write(dir / "v4_8bpp.bmp", Bitmap({.headerSize = 108, .bitCount = 8, .colours = four, .pixels = Pattern(8)}));
    // Runs, end of line, a move, absolute pixels and the end marker.
    Write(dir / "rle8.bmp", Bitmap({.bitCount = 8, .compression = 1, .colours = four,
                                    .pixels = {2, 1, 0, 2, 1, 0, 0, 0, 0, 3, 1, 2, 3, 0, 0, 1}}));
    Write(dir / "rle4.bmp", Bitmap({.bitCount = 4, .compression = 2, .colours = sixteen,
                                    .pixels = {3, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 1}}));
}

// --- JPEG files --------------------------------------------------------------------------------

struct JpegSeed {
    int width = 16;
    int height = 16;
    int components = 3;  // 1: grayscale
    bool progressive = false;
    bool arithmetic = false;
    int restartRows = 0;
    int quality = 75;
    bool fullChroma = false;  // 4:4:4 instead of 4:2:0
};

struct EncodeError {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

extern "C" void OnEncodeError(j_common_ptr cinfo)
{
    std::longjmp(reinterpret_cast<EncodeError*>(cinfo->err)->jump, 1);
}

// Encodes a smooth picture with a few sharp edges. Returns false when this libjpeg cannot
// write the kind asked for (arithmetic coding is optional in libjpeg builds). Nothing with a
// destructor is made between setjmp and a jump; the output buffer is libjpeg's own.
bool EncodeJpeg(const JpegSeed& s, const std::vector<JSAMPLE>& samples, unsigned char** out, unsigned long* size)
{
    jpeg_compress_struct cinfo;
    EncodeError err;
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = OnEncodeError;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(s.width);
    cinfo.image_height = static_cast<JDIMENSION>(s.height);
    cinfo.input_components = s.components;
    cinfo.in_color_space = s.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, s.quality, TRUE);
    if (s.fullChroma && s.components == 3)
        for (int c = 0; c < 3; ++c)
            cinfo.comp_info[c].h_samp_factor = cinfo.comp_info[c].v_samp_factor = 1;
    if (s.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.arith_code = s.arithmetic ? TRUE : FALSE;
    cinfo.restart_in_rows = s.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    const std::size_t stride = static_cast<std::size_t>(s.width) * static_cast<std::size_t>(s.components);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

void WriteJpeg(const fs::path& path, const JpegSeed& s)
{
    std::vector<JSAMPLE> samples;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            for (int c = 0; c < s.components; ++c)
                samples.push_back(static_cast<JSAMPLE>(x * 13 + y * 7 * (c + 1) + ((x / 4 + y / 4) % 2) * 90));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool written = EncodeJpeg(s, samples, &buffer, &size);
    if (written)
        Write(path, Bytes(buffer, buffer + size));
    std::free(buffer);
    if (!written)
        std::cerr << "make-fuzz-seeds: this libjpeg cannot write " << path.filename().string() << "; left out\n";
}

void WriteJpegs(const fs::path& dir)
{
    WriteJpeg(dir / "baseline_420.jpg", {});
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
    const std::vector<std::pair<std::string, std::string>> numbers{
        {"zero", "0"},           {"default_answer", "75"},  {"negative", "-12"},
        {"plus", "+7"},          {"smallest", "-2147483648"}, {"largest", "2147483647"},
        {"one_past", "2147483648"}, {"leading_blanks", "   42"}, {"trailing_blank", "42 "},
        {"dollar_hex", "$7FFFFFFF"}, {"hex_minus_one", "$FFFFFFFF"}, {"x_hex", "x1f"},
        {"0x_hex", "0X00ff"},    {"leading_zeros", "000000000000012"}, {"letters", "abc"},
        {"empty", ""},           {"sign_only", "-"},        {"fullwidth_digit", "\xEF\xBC\x91"},
    };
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
    WriteText(dir / "no_final_newline.form", "object A: B\nend");
}

} // namespace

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

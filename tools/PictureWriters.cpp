#include "PictureWriters.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

// jpeglib.h uses size_t and FILE without including their headers: <cstddef> and <cstdio> above.
#include <jpeglib.h>
#include <zlib.h>

namespace pictures {

namespace {

void WriteLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// BITMAPFILEHEADER followed by a 40-byte BITMAPINFOHEADER for an uncompressed (BI_RGB) image.
void WriteBmpHeaders(std::ofstream& out, const Canvas& canvas, int bitsPerPixel, int colours,
                     std::uint32_t imageBytes) {
    const std::uint32_t headerBytes = 14 + 40 + 4 * static_cast<std::uint32_t>(colours);
    out.put('B');
    out.put('M');
    WriteLittleEndian(out, headerBytes + imageBytes, 4);  // bfSize
    WriteLittleEndian(out, 0, 4);                         // bfReserved1, bfReserved2
    WriteLittleEndian(out, headerBytes, 4);               // bfOffBits
    WriteLittleEndian(out, 40, 4);                        // biSize
    WriteLittleEndian(out, static_cast<std::uint32_t>(canvas.width), 4);
    WriteLittleEndian(out, static_cast<std::uint32_t>(canvas.height), 4);  // positive: bottom-up
    WriteLittleEndian(out, 1, 2);                         // biPlanes
    WriteLittleEndian(out, static_cast<std::uint32_t>(bitsPerPixel), 2);
    WriteLittleEndian(out, 0, 4);                         // biCompression = BI_RGB
    WriteLittleEndian(out, imageBytes, 4);                // biSizeImage
    WriteLittleEndian(out, 2835, 4);                      // 72 dpi, in pixels per metre
    WriteLittleEndian(out, 2835, 4);
    WriteLittleEndian(out, static_cast<std::uint32_t>(colours), 4);  // biClrUsed
    WriteLittleEndian(out, 0, 4);                                    // biClrImportant
}

std::ofstream OpenForWriting(const std::filesystem::path& path) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        throw std::runtime_error("cannot create " + path.string());
    return out;
}

void FinishWriting(std::ofstream& out, const std::filesystem::path& path) {
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void WriteBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// One chunk: length, type, data and the CRC of type and data.
void AppendPngChunk(std::string& png, const char* type, const std::string& data) {
    WriteBigEndian(png, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    png += body;
    WriteBigEndian(png, static_cast<std::uint32_t>(
                            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

}  // namespace

void WriteBmp24(const Canvas& canvas, const std::filesystem::path& path) {
    const int rowBytes = (canvas.width * 3 + 3) / 4 * 4;
    std::ofstream out = OpenForWriting(path);
    WriteBmpHeaders(out, canvas, 24, 0, static_cast<std::uint32_t>(rowBytes * canvas.height));
    for (int y = canvas.height - 1; y >= 0; --y) {
        std::vector<char> row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < canvas.width; ++x) {
            const Color c = canvas.Get(x, y);
            row[3 * x + 0] = static_cast<char>(c.b);
            row[3 * x + 1] = static_cast<char>(c.g);
            row[3 * x + 2] = static_cast<char>(c.r);
        }
        out.write(row.data(), rowBytes);
    }
    FinishWriting(out, path);
}

void WriteBmp4(const Canvas& canvas, const std::array<Color, 16>& palette,
               const std::filesystem::path& path) {
    const int rowBytes = (canvas.width + 7) / 8 * 4;
    std::ofstream out = OpenForWriting(path);
    WriteBmpHeaders(out, canvas, 4, 16, static_cast<std::uint32_t>(rowBytes * canvas.height));
    for (const Color& c : palette) {
        out.put(static_cast<char>(c.b));
        out.put(static_cast<char>(c.g));
        out.put(static_cast<char>(c.r));
        out.put(0);
    }
    for (int y = canvas.height - 1; y >= 0; --y) {
        std::vector<char> row(static_cast<std::size_t>(rowBytes), 0);
        for (int x = 0; x < canvas.width; ++x) {
            const auto found = std::find(palette.begin(), palette.end(), canvas.Get(x, y));
            if (found == palette.end())
                throw std::logic_error(path.filename().string() + ": colour outside the palette");
            const int index = static_cast<int>(found - palette.begin());
            row[x / 2] = static_cast<char>(row[x / 2] | (x % 2 == 0 ? index << 4 : index));
        }
        out.write(row.data(), rowBytes);
    }
    FinishWriting(out, path);
}

void WriteProgressiveJpeg(const Canvas& canvas, const std::filesystem::path& path, int quality) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr)
        throw std::runtime_error("cannot create " + path.string());

    // libjpeg's default error handler reports and exits, which is what a build tool wants.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(canvas.width);
    info.image_height = static_cast<JDIMENSION>(canvas.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);  // JFIF 1.01 marker, YCbCr, 8-bit samples
    jpeg_set_quality(&info, quality, TRUE);
    // Colour at half resolution each way (libjpeg's default, 4:2:0), brightness at full.
    // The map is decoded while the window first opens: a progressive picture keeps all its
    // coefficients until the last scan, and full-resolution colour doubles them (measured:
    // 3 ms more to decode, 200 more fresh pages). The desks' edges stay sharp, since wood
    // and floor differ in brightness; the colour at an edge blends over a pixel.
    //
    // Four scans: the first gives every block's average colour, then each component's
    // detail comes whole. libjpeg's usual progression splits the detail again into coarse
    // bits and refinements (ten scans), which costs the decoder twice the work for the same
    // final picture (15 against 7.5 million instructions for this map), for a preview
    // nobody sees: the map is drawn once it is decoded whole.
    static const jpeg_scan_info kScans[] = {
        {3, {0, 1, 2}, 0, 0, 0, 0},  // the average of every block, all components at once
        {1, {0}, 1, 63, 0, 0},       // brightness detail
        {1, {1}, 1, 63, 0, 0},       // blue-difference detail
        {1, {2}, 1, 63, 0, 0},       // red-difference detail
    };
    info.scan_info = kScans;
    info.num_scans = static_cast<int>(std::size(kScans));
    jpeg_start_compress(&info, TRUE);

    std::vector<JSAMPLE> row(static_cast<std::size_t>(canvas.width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < canvas.width; ++x) {
            const Color c = canvas.Get(x, y);
            row[3 * x + 0] = c.r;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.b;
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    if (std::fclose(file) != 0)
        throw std::runtime_error("cannot write " + path.string());
}

// Every row unfiltered, compressed with zlib.
void WritePng(const RgbaPicture& picture, const std::filesystem::path& path) {
    std::string raw;
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);  // filter type None
        for (int x = 0; x < picture.width; ++x)
            for (std::uint8_t channel : picture.pixels[static_cast<std::size_t>(y) * picture.width + x])
                raw.push_back(static_cast<char>(channel));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("cannot compress " + path.string());
    packed.resize(packedSize);

    std::string header;
    WriteBigEndian(header, static_cast<std::uint32_t>(picture.width));
    WriteBigEndian(header, static_cast<std::uint32_t>(picture.height));
    header += std::string{8, 6, 0, 0, 0};  // 8 bits a channel, RGBA, deflate, no filter set, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    AppendPngChunk(png, "IHDR", header);
    AppendPngChunk(png, "IDAT", packed);
    AppendPngChunk(png, "IEND", "");

    std::ofstream out = OpenForWriting(path);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    FinishWriting(out, path);
}

// A Windows icon file: a directory of entries, each a BITMAPINFOHEADER (height doubled, for
// the colour rows and the mask below them), 32-bit BGRA rows bottom-up, then the 1-bit mask
// (all clear: the alpha channel says what shows).
void WriteIco(const std::vector<RgbaPicture>& pictures, const std::filesystem::path& path) {
    std::ofstream out = OpenForWriting(path);
    auto maskRowBytes = [](int width) { return (width + 31) / 32 * 4; };
    auto entryBytes = [&](const RgbaPicture& p) {
        return static_cast<std::uint32_t>(40 + p.width * p.height * 4 + maskRowBytes(p.width) * p.height);
    };
    WriteLittleEndian(out, 0, 2);  // reserved
    WriteLittleEndian(out, 1, 2);  // type: icon
    WriteLittleEndian(out, static_cast<std::uint32_t>(pictures.size()), 2);
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(pictures.size());
    for (const RgbaPicture& p : pictures) {
        out.put(static_cast<char>(p.width & 0xFF));  // 0 stands for 256
        out.put(static_cast<char>(p.height & 0xFF));
        out.put(0);                    // no colour table
        out.put(0);                    // reserved
        WriteLittleEndian(out, 1, 2);  // planes
        WriteLittleEndian(out, 32, 2);
        WriteLittleEndian(out, entryBytes(p), 4);
        WriteLittleEndian(out, offset, 4);
        offset += entryBytes(p);
    }
    for (const RgbaPicture& p : pictures) {
        WriteLittleEndian(out, 40, 4);
        WriteLittleEndian(out, static_cast<std::uint32_t>(p.width), 4);
        WriteLittleEndian(out, static_cast<std::uint32_t>(2 * p.height), 4);
        WriteLittleEndian(out, 1, 2);
        WriteLittleEndian(out, 32, 2);
        WriteLittleEndian(out, 0, 4);  // BI_RGB
        WriteLittleEndian(out, entryBytes(p) - 40, 4);
        for (int i = 0; i < 4; ++i) WriteLittleEndian(out, 0, 4);
        for (int y = p.height - 1; y >= 0; --y)
            for (int x = 0; x < p.width; ++x) {
                const auto& c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
                out.put(static_cast<char>(c[2]));
                out.put(static_cast<char>(c[1]));
                out.put(static_cast<char>(c[0]));
                out.put(static_cast<char>(c[3]));
            }
        const std::string mask(static_cast<std::size_t>(maskRowBytes(p.width) * p.height), '\0');
        out.write(mask.data(), static_cast<std::streamsize>(mask.size()));
    }
    FinishWriting(out, path);
}

void WriteText(const std::string& text, const std::filesystem::path& path) {
    std::ofstream out = OpenForWriting(path);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    FinishWriting(out, path);
}

}  // namespace pictures

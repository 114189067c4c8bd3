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

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>
#include <zlib.h>

namespace {

struct Color {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Color&, const Color&) = default;
};

struct Point {
    double x = 0, y = 0;
};

// How a shape's border pixels are drawn: blended by coverage (looks smooth on an opaque
// background) or all-or-nothing (keeps a transparent colour exact).
enum class Edge { Smooth, Hard };

// An RGB picture, top row first, with the few drawing helpers the pictures need.
// Shapes are given in the picture's own continuous coordinates: pixel (x, y) is the square
// [x, x+1) x [y, y+1). A canvas of scale 2 draws the same picture at twice the size for
// screens with two device pixels to a pixel: every coordinate is doubled, and curved and
// slanted edges get the finer pixels' detail instead of being blown up.
struct Canvas {
    int width;   // in pixels of the file written, that is already scaled
    int height;
    int scale;
    std::vector<Color> pixels;

    Canvas(int w, int h, Color background, int scale = 1)
        : width(w * scale), height(h * scale), scale(scale),
          pixels(static_cast<std::size_t>(width) * height, background) {}

    // A pixel of the file (scaled coordinates).
    Color Get(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }

    // One pixel of the picture: scale x scale pixels of the file.
    void Set(int x, int y, Color c) { FillRect(x, y, x, y, c); }

    // Axis-aligned rectangle of whole pixels, x0..x1 and y0..y1 inclusive.
    void FillRect(int x0, int y0, int x1, int y1, Color c) {
        for (int y = y0 * scale; y < (y1 + 1) * scale; ++y)
            for (int x = x0 * scale; x < (x1 + 1) * scale; ++x)
                Put(x, y, c);
    }

    // One-pixel outline of the rectangle x0..x1, y0..y1 inclusive.
    void FrameRect(int x0, int y0, int x1, int y1, Color c) {
        FillRect(x0, y0, x1, y0, c);
        FillRect(x0, y1, x1, y1, c);
        FillRect(x0, y0, x0, y1, c);
        FillRect(x1, y0, x1, y1, c);
    }

    // Every other shape goes through here: coverage is measured with 4x4 samples per file
    // pixel inside the bounding box [left, right) x [top, bottom) of the picture.
    void FillShape(double left, double top, double right, double bottom,
                   const std::function<bool(double, double)>& inside, Color c, Edge edge) {
        constexpr int kSamples = 4;
        const int x0 = std::max(0, static_cast<int>(std::floor(left * scale)));
        const int y0 = std::max(0, static_cast<int>(std::floor(top * scale)));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(right * scale)));
        const int y1 = std::min(height - 1, static_cast<int>(std::ceil(bottom * scale)));
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                int hits = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        hits += inside((x + (sx + 0.5) / kSamples) / scale,
                                       (y + (sy + 0.5) / kSamples) / scale);
                const double coverage = double(hits) / (kSamples * kSamples);
                if (edge == Edge::Smooth)
                    Blend(x, y, c, coverage);
                else if (coverage >= 0.5)
                    Put(x, y, c);
            }
        }
    }

    // Rectangle [left, right) x [top, bottom) with corners rounded to the given radius.
    void FillRoundRect(double left, double top, double right, double bottom, double radius,
                       Color c, Edge edge) {
        auto inside = [=](double px, double py) {
            const double cx = std::clamp(px, left + radius, right - radius);
            const double cy = std::clamp(py, top + radius, bottom - radius);
            return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius &&
                   px >= left && px < right && py >= top && py < bottom;
        };
        FillShape(left, top, right, bottom, inside, c, edge);
    }

    void FillCircle(Point centre, double radius, Color c, Edge edge) {
        auto inside = [=](double px, double py) {
            return std::hypot(px - centre.x, py - centre.y) <= radius;
        };
        FillShape(centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius,
                  inside, c, edge);
    }

    // A straight stroke of the given width with round caps.
    void Line(Point a, Point b, double lineWidth, Color c, Edge edge) {
        const double half = lineWidth / 2;
        auto inside = [=](double px, double py) {
            const double dx = b.x - a.x, dy = b.y - a.y;
            const double lengthSquared = dx * dx + dy * dy;
            double t = lengthSquared > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / lengthSquared : 0;
            t = std::clamp(t, 0.0, 1.0);
            return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy)) <= half;
        };
        FillShape(std::min(a.x, b.x) - half, std::min(a.y, b.y) - half,
                  std::max(a.x, b.x) + half, std::max(a.y, b.y) + half, inside, c, edge);
    }

    // Polygon by the even-odd rule.
    void FillPolygon(const std::vector<Point>& corners, Color c, Edge edge) {
        double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
        for (const Point& p : corners) {
            left = std::min(left, p.x);
            right = std::max(right, p.x);
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
        }
        auto inside = [&corners](double px, double py) {
            bool in = false;
            for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
                const Point& p = corners[i];
                const Point& q = corners[j];
                if ((p.y > py) != (q.y > py) && px < (q.x - p.x) * (py - p.y) / (q.y - p.y) + p.x)
                    in = !in;
            }
            return in;
        };
        FillShape(left, top, right, bottom, inside, c, edge);
    }

private:
    // File pixels, in scaled coordinates.
    void Put(int x, int y, Color c) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            pixels[static_cast<std::size_t>(y) * width + x] = c;
    }

    void Blend(int x, int y, Color c, double alpha) {
        if (x < 0 || y < 0 || x >= width || y >= height || alpha <= 0)
            return;
        if (alpha >= 1) {
            Put(x, y, c);
            return;
        }
        const Color old = Get(x, y);
        auto mix = [alpha](std::uint8_t from, std::uint8_t to) {
            return static_cast<std::uint8_t>(std::lround(from + (to - from) * alpha));
        };
        Put(x, y, {mix(old.r, c.r), mix(old.g, c.g), mix(old.b, c.b)});
    }
};

// A picture with straight (not premultiplied) alpha, as PNG keeps it.
struct RgbaPicture {
    int width = 0, height = 0;
    std::vector<std::array<std::uint8_t, 4>> pixels;  // r, g, b, a; top row first
};

// ---------------------------------------------------------------------------------------------
// Writers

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

// Every pixel of the canvas must be one of the 16 palette colours exactly.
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

// An 8-bit RGBA PNG, every row unfiltered, compressed with zlib.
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

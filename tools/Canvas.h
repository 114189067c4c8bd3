// The drawing surface of draw-pictures: an RGB picture with the few shape helpers the
// program's pictures need, and a picture with alpha for the desktop's icon theme.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pictures {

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

}  // namespace pictures

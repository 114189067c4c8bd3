// The classroom map the build draws is the picture the window promises: a progressive JFIF
// JPEG of 640 x 430 pixels with three components and 8-bit samples, which the program's
// own decoder reads whole, as drawn (a green floor with light-wood desks).
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "JPEGImage.h"

namespace {

std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct FrameHeader {
    std::uint8_t Marker = 0;  // the SOFn marker's second byte
    int Precision = 0;
    int Height = 0;
    int Width = 0;
    int Components = 0;
};

struct Markers {
    bool Jfif101 = false;
    std::optional<FrameHeader> Frame;
    int Scans = 0;
};

// Walks the marker segments up to the end of the picture. Entropy-coded data follows each
// start of scan; it is stepped over byte by byte (0xFF 0x00 is data, 0xFF 0xD0..D7 restarts).
Markers ReadMarkers(const std::vector<std::uint8_t>& b) {
    Markers m;
    auto u16 = [&](std::size_t at) { return b[at] << 8 | b[at + 1]; };
    std::size_t at = 2;  // after the start of image
    while (at + 4 <= b.size() && b[at] == 0xFF) {
        const std::uint8_t marker = b[at + 1];
        if (marker == 0xD9) break;  // end of image
        const std::size_t length = u16(at + 2);
        const std::size_t body = at + 4;
        if (marker == 0xE0 && length >= 16 &&
            std::string(b.begin() + body, b.begin() + body + 5) == std::string("JFIF\0", 5))
            m.Jfif101 = b[body + 5] == 1 && b[body + 6] == 1;
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            m.Frame = FrameHeader{marker, b[body], u16(body + 1), u16(body + 3), b[body + 5]};
        at += 2 + length;
        if (marker == 0xDA) {
            ++m.Scans;
            while (at + 1 < b.size() && !(b[at] == 0xFF && b[at + 1] != 0x00 && (b[at + 1] < 0xD0 || b[at + 1] > 0xD7)))
                ++at;
        }
    }
    return m;
}

TEST(MapPicture, IsAProgressiveJfifPictureOf640By430WithThreeComponents) {
    const std::vector<std::uint8_t> bytes = ReadFile(CLASSROOM_PICTURE_DIR "/map.jpg");
    ASSERT_GT(bytes.size(), 4u);
    ASSERT_EQ(bytes[0], 0xFF);
    ASSERT_EQ(bytes[1], 0xD8) << "starts as a JPEG";

    const Markers m = ReadMarkers(bytes);
    EXPECT_TRUE(m.Jfif101) << "a JFIF 1.01 marker";
    ASSERT_TRUE(m.Frame.has_value());
    EXPECT_EQ(m.Frame->Marker, 0xC2) << "progressive, Huffman-coded";
    EXPECT_EQ(m.Frame->Precision, 8);
    EXPECT_EQ(m.Frame->Width, 640);
    EXPECT_EQ(m.Frame->Height, 430);
    EXPECT_EQ(m.Frame->Components, 3);
    EXPECT_GT(m.Scans, 1) << "a progressive picture comes in several scans";
}

TEST(MapPicture, DecodesWholeToTheDrawnFloorAndDesks) {
    TJPEGImage map;
    map.LoadFromBytes(ReadFile(CLASSROOM_PICTURE_DIR "/map.jpg"));
    const Pixels& image = map.Image();
    ASSERT_EQ(image.Width, 640);
    ASSERT_EQ(image.Height, 430);

    // Colours as drawn, give or take the JPEG's rounding: the floor about RGB 9, 142, 37,
    // and the middle of the first row of desks (x 57 to 566, y 74 to 105) light wood.
    auto near = [](std::uint32_t argb, int r, int g, int b, int slack) {
        const int pr = argb >> 16 & 0xFF, pg = argb >> 8 & 0xFF, pb = argb & 0xFF;
        return std::abs(pr - r) <= slack && std::abs(pg - g) <= slack && std::abs(pb - b) <= slack;
    };
    for (auto [x, y] : {std::pair{10, 10}, std::pair{630, 420}, std::pair{20, 200}, std::pair{600, 60}})
        EXPECT_TRUE(near(image.At(x, y), 9, 142, 37, 8)) << "floor at " << x << "," << y;
    const std::uint32_t desk = image.At(80, 90);
    EXPECT_GT(desk >> 16 & 0xFF, 180u) << "light wood, not floor";
    EXPECT_GT(desk >> 16 & 0xFF, desk & 0xFF) << "wood is warmer than it is blue";
    for (std::uint32_t pixel : image.Argb) ASSERT_EQ(pixel >> 24, 0xFFu) << "every pixel opaque";
}

}  // namespace

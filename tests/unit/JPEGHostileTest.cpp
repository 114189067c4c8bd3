// Damaged and hostile JPEG files: the classroom map's picture kind must turn every fault
// libjpeg meets into an EInvalidGraphic (libjpeg's own handler would end the program), and
// refuse a picture too big or too slow to decode before it costs the memory or the time.
// Every file is encoded here with libjpeg, then cut or altered.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// jpeglib.h uses size_t and FILE without including their headers.
#include <jpeglib.h>

#include "Exceptions.h"
#include "JPEGImage.h"
#include "PictureFiles.h"
#include "RowName.h"

namespace {

using test_support::PrintTo;

using Bytes = std::vector<std::uint8_t>;

using test_support::RowName;

// A 16 x 16 picture of soft gradients.
Bytes Jpeg(bool progressive) {
    constexpr int kSide = 16;
    std::vector<JSAMPLE> rgb;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            for (int c = 0; c < 3; ++c) rgb.push_back(static_cast<JSAMPLE>(x * 12 + y * 5 * c));
    return picture_files::EncodeJpeg({.width = kSide, .height = kSide, .progressive = progressive}, rgb)
        .value_or(Bytes{});
}

std::size_t Find(const Bytes& bytes, std::uint8_t marker, bool last = false) {
    std::size_t found = bytes.size();
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] == 0xFF && bytes[i + 1] == marker) {
            found = i;
            if (!last) break;
        }
    }
    return found;
}

// The frame header's size fields (SOF0 or SOF2), big-endian after the precision byte.
Bytes WithSize(Bytes bytes, std::uint8_t frameMarker, int width, int height) {
    const std::size_t frame = Find(bytes, frameMarker);
    bytes.at(frame + 5) = static_cast<std::uint8_t>(height >> 8);
    bytes.at(frame + 6) = static_cast<std::uint8_t>(height);
    bytes.at(frame + 7) = static_cast<std::uint8_t>(width >> 8);
    bytes.at(frame + 8) = static_cast<std::uint8_t>(width);
    return bytes;
}

// The last scan of a progressive picture repeated until there are `scans` scans more.
Bytes WithExtraScans(const Bytes& bytes, int scans) {
    const std::size_t lastScan = Find(bytes, 0xDA, true);
    const std::size_t end = Find(bytes, 0xD9, true);
    const auto scanStart = bytes.begin() + static_cast<std::ptrdiff_t>(lastScan);
    const auto endMarker = bytes.begin() + static_cast<std::ptrdiff_t>(end);
    Bytes out(bytes.begin(), endMarker);
    for (int i = 0; i < scans; ++i) out.insert(out.end(), scanStart, endMarker);
    out.insert(out.end(), endMarker, bytes.end());
    return out;
}

Bytes Cut(const Bytes& bytes, std::size_t size) {
    return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

struct HostileJpeg {
    std::string name;
    Bytes bytes;
    int headerWidth;    // what Width() reads from the header; 0 when it cannot be read
    std::string error;  // the exact message, or "" for any of libjpeg's own
};

std::vector<HostileJpeg> HostileJpegRows() {
    const Bytes baseline = Jpeg(false);
    const Bytes progressive = Jpeg(true);
    return {
        {"no_jpeg_at_all", Bytes{'B', 'M', 0, 0, 0, 0}, 0, ""},
        {"start_marker_only", Bytes{0xFF, 0xD8}, 0, ""},
        {"ends_before_frame_header", Cut(baseline, Find(baseline, 0xC0)), 0, ""},
        {"ends_inside_frame_header", Cut(baseline, Find(baseline, 0xC0) + 6), 0, ""},
        {"zero_width", WithSize(baseline, 0xC0, 0, 16), 0, ""},
        {"largest_sides_baseline", WithSize(baseline, 0xC0, 65500, 65500), 65500,
         "JPEG error: Out of system resources"},
        // Its whole-image coefficient buffers alone would take gigabytes.
        {"largest_sides_progressive", WithSize(progressive, 0xC2, 65500, 65500), 65500,
         "JPEG error: Out of system resources"},
        {"one_pixel_over_the_limit", WithSize(progressive, 0xC2, 8193, 8192), 8193,
         "JPEG error: Out of system resources"},
        {"thousand_scans", WithExtraScans(progressive, 1000), 16, "JPEG error: more than 500 scans"},
    };
}

class HostileJpegs : public testing::TestWithParam<HostileJpeg> {};

TEST_P(HostileJpegs, FailWithAnInvalidGraphicAndThenDrawNothing) {
    const HostileJpeg& row = GetParam();
    ASSERT_FALSE(row.bytes.empty());
    TJPEGImage picture;
    picture.LoadFromBytes(row.bytes);
    EXPECT_EQ(picture.Width(), row.headerWidth);
    try {
        const Pixels& image = picture.Image();
        FAIL() << "decoded a " << image.Width << "x" << image.Height << " picture";
    } catch (const EInvalidGraphic& e) {
        if (row.error.empty())
            EXPECT_EQ(e.Message.rfind("JPEG error: ", 0), 0u) << e.Message;
        else
            EXPECT_EQ(e.Message, row.error);
    }
    // A picture that failed once draws nothing afterwards, without failing at every paint.
    EXPECT_TRUE(picture.Image().Empty());
}

INSTANTIATE_TEST_SUITE_P(Files, HostileJpegs, testing::ValuesIn(HostileJpegRows()), RowName<HostileJpeg>);

// The limits leave real pictures alone: a progressive picture with its usual scans, and one
// with scans up to the limit, decode whole.
TEST(JPEGLimits, RealPicturesStillDecode) {
    const Bytes progressive = Jpeg(true);
    for (const Bytes& bytes : {Jpeg(false), progressive, WithExtraScans(progressive, 400)}) {
        TJPEGImage picture;
        picture.LoadFromBytes(bytes);
        const Pixels& image = picture.Image();
        EXPECT_EQ(image.Width, 16);
        EXPECT_EQ(image.Height, 16);
        EXPECT_EQ(image.Argb.size(), 256u);
    }
}

}  // namespace

// The bitmap reader behind the computer icon: the file kinds it decodes, and the exact error
// the user sees for each kind of damaged file. Every file is built here, byte by byte.
#include "BitmapReader.h"

#include "Exceptions.h"
#include "PictureFiles.h"
#include "RowName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using test_support::PrintTo;

using Bytes = std::vector<std::uint8_t>;

using test_support::RowName;

// Opaque colours as the reader gives them; the low 24 bits are also what the tests write
// into colour tables.
constexpr std::uint32_t Black = 0xFF000000;
constexpr std::uint32_t White = 0xFFFFFFFF;
constexpr std::uint32_t Red = 0xFFFF0000;
constexpr std::uint32_t Green = 0xFF00FF00;
constexpr std::uint32_t Blue = 0xFF0000FF;
constexpr std::uint32_t Yellow = 0xFFFFFF00;
constexpr std::uint32_t Teal = 0xFF008080;

// --- Building bitmap files -------------------------------------------------------------------

using picture_files::BI_BITFIELDS;
using picture_files::BI_RGB;
using picture_files::BI_RLE4;
using picture_files::BI_RLE8;
using picture_files::Bmp;
using picture_files::BmpFile;
using picture_files::Build;

// 256 distinct colours with the channels apart, for a full 8-bit colour table.
std::uint32_t Ramp(unsigned i) { return 0xFF000000 | i << 16 | (255 - i) << 8 | i / 2; }

std::vector<std::uint32_t> RampTable() {
    std::vector<std::uint32_t> table;
    for (unsigned i = 0; i < 256; ++i) table.push_back(Ramp(i));
    return table;
}

// --- Files that decode --------------------------------------------------------------------

struct ValidRow {
    std::string name;
    BmpFile file;
    int width;
    int height;
    std::vector<std::uint32_t> pixels;  // top row first
};

std::vector<ValidRow> ValidRows() {
    return {
        {"core12_1bpp_three_byte_colours",
         Bmp().Header(12).Size(3, 2).Bits(1).Colours({Red, Blue}).Data({0xA0, 0, 0, 0, /* top: */ 0x60, 0, 0, 0}),
         3,
         2,
         {Red, Blue, Blue, /* bottom: */ Blue, Red, Blue}},
        {"core12_24bpp", Bmp().Header(12).Data({0x80, 0x40, 0x20, 0}), 1, 1, {0xFF204080}},
        {"info40_1bpp_row_crosses_a_byte",
         Bmp().Size(9, 1).Bits(1).Colours({Black, White}).Data({0x81, 0x80, 0, 0}),
         9,
         1,
         {White, Black, Black, Black, Black, Black, Black, White, White}},
        {"info40_4bpp_index_past_short_table_is_black",
         Bmp().Size(3, 1).Bits(4).ColoursUsed(3).Colours({Red, Green, Blue}).Data({0x20, 0x70, 0, 0}),
         3,
         1,
         {Blue, Red, Black}},
        {"info40_8bpp_zero_count_means_256_colours",
         Bmp().Size(3, 1).Bits(8).Colours(RampTable()).Data({255, 1, 128, 0}),
         3,
         1,
         {Ramp(255), Ramp(1), Ramp(128)}},
        {"info40_8bpp_index_past_used_colours_is_black",
         Bmp().Size(4, 1).Bits(8).ColoursUsed(2).Colours({Red, Green}).Data({1, 2, 255, 0}),
         4,
         1,
         {Green, Black, Black, Red}},
        {"info40_16bpp_is_555_scaled_to_8_bits",
         Bmp().Size(4, 1).Bits(16).Data({0x00, 0x7C, 0xE0, 0x83, 0x10, 0x00, 0x10, 0x42}),
         4,
         1,
         {Red, Green, 0xFF000084, 0xFF848484}},
        {"info40_24bpp_bottom_up_padded_rows",
         Bmp().Size(2, 2).Data({0, 0, 0xFF, 0, 0xFF, 0, 0, 0, /* top: */ 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}),
         2,
         2,
         {Blue, White, Red, Green}},
        {"info40_24bpp_top_down",
         Bmp().Size(2, -2).Data({0, 0, 0xFF, 0, 0xFF, 0, 0, 0, /* bottom: */ 0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0}),
         2,
         2,
         {Red, Green, Blue, White}},
        {"info40_32bpp_alpha_byte_ignored",
         Bmp().Size(2, 1).Bits(32).Data({0, 0, 0xFF, 0x00, 0x80, 0x80, 0x80, 0x80}),
         2,
         1,
         {Red, 0xFF808080}},
        {"info40_bitfields16_565_masks_after_header",
         Bmp()
             .Size(4, 1)
             .Bits(16, BI_BITFIELDS)
             .Masks({0xF800, 0x07E0, 0x001F})
             .Data({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0x10, 0x84}),
         4,
         1,
         {Red, Green, Blue, 0xFF848284}},
        {"info40_bitfields32_channels_in_unusual_places",
         Bmp().Bits(32, BI_BITFIELDS).Masks({0x000000FF, 0x0000FF00, 0x00FF0000}).Data({0x11, 0x22, 0x33, 0x44}),
         1,
         1,
         {0xFF112233}},
        {"v2_52_bitfields32_ten_bit_channels",
         Bmp()
             .Header(52)
             .Size(2, 1)
             .Bits(32, BI_BITFIELDS)
             .Masks({0x3FF00000, 0x000FFC00, 0x000003FF})
             .Data({0x00, 0x02, 0xF0, 0x3F, 0x00, 0xFC, 0x0F, 0xC0}),
         2,
         1,
         {0xFFFF0080, Green}},
        {"v3_56_bitfields16_4444_alpha_ignored",
         Bmp()
             .Header(56)
             .Size(2, 1)
             .Bits(16, BI_BITFIELDS)
             .Masks({0x0F00, 0x00F0, 0x000F, 0xF000})
             .Data({0x80, 0x0F, 0x0F, 0x00}),
         2,
         1,
         {0xFFFF8800, Blue}},
        {"os2_64_8bpp_four_byte_colours",
         Bmp().Header(64).Size(2, 1).Bits(8).ColoursUsed(2).Colours({Teal, Yellow}).Data({1, 0, 0, 0}),
         2,
         1,
         {Yellow, Teal}},
        {"v4_108_bitfields16_top_down",
         Bmp()
             .Header(108)
             .Size(1, -2)
             .Bits(16, BI_BITFIELDS)
             .Masks({0xF800, 0x07E0, 0x001F})
             .Data({0x00, 0xF8, 0, 0, 0x1F, 0x00, 0, 0}),
         1,
         2,
         {Red, Blue}},
        {"v5_124_rgb16_ignores_masks_in_header",
         Bmp().Header(124).Bits(16).Masks({0xF800, 0x07E0, 0x001F}).Data({0x00, 0x7C, 0, 0}),
         1,
         1,
         {Red}},
        {"v5_124_8bpp_colours_after_long_header",
         Bmp().Header(124).Size(2, 1).Bits(8).ColoursUsed(2).Colours({Teal, Yellow}).Data({0, 1, 0, 0}),
         2,
         1,
         {Teal, Yellow}},
        {"pixels_start_at_file_header_offset", Bmp().Gap({0x12, 0x34, 0x56, 0x78}).Data({0xFF, 0, 0, 0}), 1, 1, {Blue}},
        {"offset_zero_means_right_after_colour_table",
         Bmp().Bits(8).ColoursUsed(1).Colours({Teal}).OffBits(0).Data({0, 0, 0, 0}),
         1,
         1,
         {Teal}},
        // Bottom row: a run, a move right and up; middle row: one pixel; top row: absolute
        // pixels with a pad byte. After the end marker a run that must not be drawn.
        {"rle8_runs_delta_end_of_line_absolute",
         Bmp()
             .Size(4, 3)
             .Bits(8, BI_RLE8)
             .ColoursUsed(4)
             .Colours({Red, Green, Blue, White})
             .Data({2, 1, 0, 2, 1, 1, 1, 3, 0, 0, 0, 3, 2, 0, 1, 0, 0, 1, /* after the end: */ 1, 2}),
         4,
         3,
         {Blue, Red, Green, Black, Black, Black, Black, White, Green, Green, Black, Black}},
        {"rle8_without_end_marker",
         Bmp().Size(3, 2).Bits(8, BI_RLE8).ColoursUsed(2).Colours({Red, Green}).Data({2, 1}),
         3,
         2,
         {Black, Black, Black, Green, Green, Black}},
        {"rle8_end_of_line_after_last_row",
         Bmp().Bits(8, BI_RLE8).ColoursUsed(1).Colours({Teal}).Data({1, 0, 0, 0, 0, 1}),
         1,
         1,
         {Teal}},
        // Bottom row: a run alternating two nibbles; top row: five absolute nibbles (three
        // bytes and a pad byte, one index past the table) and a one-pixel run.
        {"rle4_runs_and_absolute_with_pad",
         Bmp()
             .Size(6, 2)
             .Bits(4, BI_RLE4)
             .ColoursUsed(3)
             .Colours({Red, Green, Blue})
             .Data({4, 0x12, 0, 0, 0, 5, 0x20, 0x1F, 0x20, 0, 1, 0x10, 0, 1}),
         6,
         2,
         {Blue, Red, Green, Black, Blue, Green, Green, Blue, Green, Blue, Black, Black}},
        {"rle4_delta",
         Bmp().Size(4, 2).Bits(4, BI_RLE4).ColoursUsed(2).Colours({Red, Green}).Data({0, 2, 2, 1, 2, 0x01, 0, 1}),
         4,
         2,
         {Black, Black, Red, Green, Black, Black, Black, Black}},
    };
}

// The fuzzer of the reader starts from these files: the test that decodes them writes them
// into the directory named by BMP_SEED_CORPUS_DIR, when it is set.
void WriteSeed(const std::string& name, const Bytes& bytes) {
    const char* dir = std::getenv("BMP_SEED_CORPUS_DIR");
    if (dir == nullptr || *dir == '\0') return;
    std::filesystem::create_directories(dir);
    std::ofstream out(std::filesystem::path(dir) / (name + ".bmp"), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << "cannot write seed " << name;
}

class BitmapVariants : public testing::TestWithParam<ValidRow> {};

TEST_P(BitmapVariants, DecodeToTheirPixels) {
    const ValidRow& row = GetParam();
    const Bytes bytes = Build(row.file);
    WriteSeed(row.name, bytes);

    const Pixels picture = ReadBitmap(bytes.data(), bytes.size());
    EXPECT_EQ(picture.Width, row.width);
    EXPECT_EQ(picture.Height, row.height);
    EXPECT_EQ(picture.Argb, row.pixels);
}

INSTANTIATE_TEST_SUITE_P(Files, BitmapVariants, testing::ValuesIn(ValidRows()), RowName<ValidRow>);

// Every file cut short anywhere either still decodes (compressed data may end early) or gives
// one of the reader's errors; nothing else may come out of it.
TEST(BitmapReader, EveryCutOfAValidFileGivesAPictureOrAReaderError) {
    for (const ValidRow& row : ValidRows()) {
        const Bytes bytes = Build(row.file);
        for (std::size_t size = 1; size < bytes.size(); ++size) {
            const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
            try {
                const Pixels picture = ReadBitmap(cut.data(), cut.size());
                EXPECT_EQ(picture.Argb.size(), static_cast<std::size_t>(row.width) * row.height)
                    << row.name << " cut to " << size;
            } catch (const EReadError&) {
            } catch (const EInvalidGraphic&) {
            }
        }
    }
}

TEST(BitmapReader, EmptyInputGivesAnEmptyPicture) {
    const Pixels picture = ReadBitmap(nullptr, 0);
    EXPECT_TRUE(picture.Empty());
    EXPECT_TRUE(picture.Argb.empty());
}

// The largest side is still a bitmap; one pixel more is refused (see the hostile files).
TEST(BitmapReader, LargestSideIsAccepted) {
    struct Shape {
        std::int64_t width, height;
    };
    for (const Shape shape : {Shape{DefaultBitmapLimits.MaxSide, 1}, Shape{1, DefaultBitmapLimits.MaxSide}}) {
        const auto stride = static_cast<std::size_t>((shape.width + 31) / 32 * 4);
        Bytes pixels(stride * static_cast<std::size_t>(shape.height), 0);
        pixels[pixels.size() - stride] = 0x80;  // first pixel of the last row in the file: the top row
        const Bytes bytes = Build(Bmp().Size(shape.width, shape.height).Bits(1).Colours({Red, Green}).Data(pixels));
        const Pixels picture = ReadBitmap(bytes.data(), bytes.size());
        ASSERT_EQ(picture.Width, shape.width);
        ASSERT_EQ(picture.Height, shape.height);
        EXPECT_EQ(picture.At(0, 0), Green);
        EXPECT_EQ(picture.At(picture.Width - 1, picture.Height - 1), Red);
    }
}

// --- Damaged and hostile files ---------------------------------------------------------------

struct ExpectedError {
    std::type_index type;
    std::string message;
};

const ExpectedError ReadError{typeid(EReadError), "Stream read error"};
const ExpectedError NotValid{typeid(EInvalidGraphic), "Bitmap image is not valid"};
const ExpectedError TooLarge{typeid(EOutOfResources), "Out of system resources"};

struct HostileRow {
    std::string name;
    Bytes bytes;
    ExpectedError error;
};

BmpFile Rle8(std::int64_t width, std::int64_t height, Bytes data) {
    return Bmp().Size(width, height).Bits(8, BI_RLE8).ColoursUsed(2).Colours({Red, Green}).Data(std::move(data));
}

BmpFile Bitfields16(std::vector<std::uint32_t> masks, std::uint32_t headerSize = 40) {
    return Bmp().Header(headerSize).Bits(16, BI_BITFIELDS).Masks(std::move(masks)).Data({0, 0, 0, 0});
}

// A header only: the reader must refuse these sizes before it wants any pixel data.
BmpFile Huge(std::int64_t width, std::int64_t height, std::uint32_t headerSize = 40) {
    return Bmp().Header(headerSize).Size(width, height);
}

std::vector<HostileRow> HostileRows() {
    const Bytes plain = Build(Bmp().Data({0, 0, 0xFF, 0}));
    return {
        {"one_byte", {'B'}, ReadError},
        {"ends_inside_file_header", Bytes(plain.begin(), plain.begin() + 10), ReadError},
        {"ends_before_info_header_size", Bytes(plain.begin(), plain.begin() + 16), ReadError},
        {"ends_inside_info_header", Build(Bmp().TruncateTo(30)), ReadError},
        {"ends_inside_v5_header", Build(Bmp().Header(124).TruncateTo(100)), ReadError},
        {"no_bm_magic", Build(Bmp().Magic("MB").Data({0, 0, 0xFF, 0})), NotValid},
        {"header_size_20", Build(Bmp().Header(20).Data(Bytes(32, 0))), NotValid},
        {"header_size_near_4_gib", Build(Bmp().Header(0xFFFFFFFF).TruncateTo(60)), NotValid},
        {"width_zero", Build(Bmp().Size(0, 1).Data({0, 0, 0, 0})), NotValid},
        {"width_negative", Build(Bmp().Size(-1, 1).Data({0, 0, 0, 0})), NotValid},
        {"height_zero", Build(Bmp().Size(1, 0).Data({0, 0, 0, 0})), NotValid},
        {"height_int_min", Build(Bmp().Size(1, INT_MIN).Data({0, 0, 0, 0})), NotValid},
        {"core_width_zero", Build(Bmp().Header(12).Size(0, 1).Data({0, 0, 0, 0})), NotValid},
        {"planes_two", Build(Bmp().Planes(2).Data({0, 0, 0, 0})), NotValid},
        {"bit_count_2", Build(Bmp().Bits(2).Data({0, 0, 0, 0})), NotValid},
        {"bit_count_0_embedded_picture", Build(Bmp().Bits(0).Data({0, 0, 0, 0})), NotValid},
        {"core_header_32bpp", Build(Bmp().Header(12).Bits(32).Data({0, 0, 0, 0})), NotValid},
        {"rle8_with_4bpp", Build(Bmp().Bits(4, BI_RLE8).Data({0, 1})), NotValid},
        {"rle4_with_8bpp", Build(Bmp().Bits(8, BI_RLE4).Data({0, 1})), NotValid},
        {"bitfields_with_24bpp", Build(Bmp().Bits(24, BI_BITFIELDS).Masks({0xFF0000, 0xFF00, 0xFF}).Data({0, 0, 0, 0})),
         NotValid},
        {"jpeg_compression", Build(Bmp().Bits(24, 4).Data({0, 0, 0, 0})), NotValid},
        {"os2_huffman_is_not_bitfields", Build(Bmp().Header(64).Bits(16, 3).Data({0, 0, 0, 0})), NotValid},
        {"top_down_rle8", Build(Bmp().Size(1, -1).Bits(8, BI_RLE8).Data({0, 1})), NotValid},
        {"257_colours_for_8bpp", Build(Bmp().Bits(8).ColoursUsed(257).Data(Bytes(1200, 0))), NotValid},
        {"3_colours_for_1bpp", Build(Bmp().Bits(1).ColoursUsed(3).Data(Bytes(16, 0))), NotValid},
        {"257_colours_for_24bpp", Build(Bmp().ColoursUsed(257).Data(Bytes(1200, 0))), NotValid},
        {"zero_red_mask", Build(Bitfields16({0, 0x07E0, 0x001F})), NotValid},
        {"zero_blue_mask_in_v5_header", Build(Bitfields16({0xF800, 0x07E0, 0}, 124)), NotValid},
        {"overlapping_masks", Build(Bitfields16({0xFC00, 0x07E0, 0x001F})), NotValid},
        {"non_contiguous_mask", Build(Bitfields16({0xF800, 0x05E0, 0x001F})), NotValid},
        {"mask_outside_16_bit_pixel", Build(Bitfields16({0xF8000, 0x07E0, 0x001F})), NotValid},
        {"ends_inside_masks", Build(Bmp().Bits(16, BI_BITFIELDS).Masks({0xF800, 0x07E0, 0x001F}).TruncateTo(58)),
         ReadError},
        {"colour_table_longer_than_file", Build(Bmp().Bits(8).Colours({Red, Green, Blue, White}).Data({0, 0, 0, 0})),
         ReadError},
        {"ends_inside_core_colour_table", Build(Bmp().Header(12).Bits(1).Colours({Red})), ReadError},
        {"offset_past_end", Build(Bmp().OffBits(59).Data({0, 0, 0xFF, 0})), NotValid},
        {"offset_near_4_gib", Build(Bmp().OffBits(0xFFFFFFFF).Data({0, 0, 0xFF, 0})), NotValid},
        {"offset_inside_headers", Build(Bmp().OffBits(20).Data({0, 0, 0xFF, 0})), NotValid},
        {"pixel_data_one_byte_short", Build(Bmp().Size(2, 2).Data(Bytes(15, 0))), ReadError},
        {"no_pixel_data", Build(Bmp()), ReadError},
        {"largest_picture_with_tiny_file", Build(Huge(8192, 8192)), ReadError},
        {"width_near_2_31", Build(Huge(0x7FFFFFFF, 1)), TooLarge},
        {"height_near_2_31", Build(Huge(1, 0x7FFFFFFF)), TooLarge},
        {"top_down_height_near_minus_2_31", Build(Huge(1, -0x7FFFFFFF)), TooLarge},
        {"width_one_past_largest_side", Build(Huge(DefaultBitmapLimits.MaxSide + 1, 1)), TooLarge},
        {"core_largest_sides", Build(Huge(65535, 65535, 12)), TooLarge},
        {"one_row_more_than_largest_picture", Build(Huge(8192, 8193)), TooLarge},
        {"rle_huge_with_tiny_file", Build(Bmp().Size(60000, 60000).Bits(8, BI_RLE8).Data({0, 1})), TooLarge},
        {"rle8_run_past_row", Build(Rle8(2, 1, {3, 1, 0, 1})), NotValid},
        {"rle8_run_after_a_full_row", Build(Rle8(2, 1, {2, 1, 1, 1, 0, 1})), NotValid},
        {"rle8_absolute_past_row", Build(Rle8(2, 1, {0, 3, 1, 1, 1, 0, 0, 1})), NotValid},
        {"rle4_run_past_row",
         Build(Bmp().Size(3, 1).Bits(4, BI_RLE4).ColoursUsed(2).Colours({Red, Green}).Data({4, 0x01, 0, 1})), NotValid},
        {"rle4_absolute_past_row",
         Build(Bmp().Size(3, 1).Bits(4, BI_RLE4).ColoursUsed(2).Colours({Red, Green}).Data({0, 4, 0x01, 0x01, 0, 1})),
         NotValid},
        {"rle4_run_after_last_row",
         Build(Bmp().Size(2, 1).Bits(4, BI_RLE4).ColoursUsed(2).Colours({Red, Green}).Data({0, 0, 2, 0x01, 0, 1})),
         NotValid},
        {"rle4_delta_past_top",
         Build(Bmp().Size(2, 2).Bits(4, BI_RLE4).ColoursUsed(2).Colours({Red, Green}).Data({0, 2, 0, 3, 0, 1})),
         NotValid},
        {"rle8_delta_past_right_edge", Build(Rle8(2, 2, {0, 2, 3, 0, 0, 1})), NotValid},
        {"rle8_delta_past_top", Build(Rle8(2, 2, {0, 2, 0, 3, 0, 1})), NotValid},
        {"rle8_pixels_after_last_row", Build(Rle8(2, 1, {0, 0, 1, 1, 0, 1})), NotValid},
        {"rle8_ends_inside_run", Build(Rle8(2, 1, {2})), ReadError},
        {"rle8_ends_inside_delta", Build(Rle8(2, 2, {0, 2, 1})), ReadError},
        {"rle8_ends_inside_absolute_pixels", Build(Rle8(4, 1, {0, 4, 1, 0})), ReadError},
    };
}

class HostileBitmaps : public testing::TestWithParam<HostileRow> {};

TEST_P(HostileBitmaps, GiveTheirExactError) {
    const HostileRow& row = GetParam();
    try {
        const Pixels picture = ReadBitmap(row.bytes.data(), row.bytes.size());
        FAIL() << "decoded a " << picture.Width << "x" << picture.Height << " picture";
    } catch (const Exception& e) {
        EXPECT_EQ(std::type_index(typeid(e)), row.error.type)
            << "got " << typeid(e).name() << " (" << e.Message << "), expected " << row.error.type.name();
        EXPECT_EQ(e.Message, row.error.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, HostileBitmaps, testing::ValuesIn(HostileRows()), RowName<HostileRow>);

// --- How much of a file the reader uses -----------------------------------------------------

// What the reader makes of some bytes: the picture, or the error it throws.
struct Outcome {
    std::optional<Pixels> picture;
    std::string error;  // the error's kind and message

    friend bool operator==(const Outcome& a, const Outcome& b) {
        if (a.picture.has_value() != b.picture.has_value() || a.error != b.error) return false;
        return !a.picture || (a.picture->Width == b.picture->Width && a.picture->Height == b.picture->Height &&
                              a.picture->Argb == b.picture->Argb);
    }
    friend std::ostream& operator<<(std::ostream& os, const Outcome& o) {
        if (o.picture) return os << "a " << o.picture->Width << "x" << o.picture->Height << " picture";
        return os << o.error;
    }
};

Outcome Read(const Bytes& bytes, std::size_t size) {
    try {
        return {ReadBitmap(bytes.data(), size), {}};
    } catch (const Exception& e) {
        return {std::nullopt, std::string(typeid(e).name()) + ": " + e.Message};
    }
}

// The bytes the reader uses, judged from the file's start as a file reader sees it.
std::uint64_t BytesUsedOf(const Bytes& file) {
    return BitmapBytesUsed(file.data(), std::min(file.size(), BitmapHeadBytes));
}

// Whatever follows a file: were the reader to look at it, a picture would change (more rows
// of compressed data, another colour) or an error would go.
Bytes WithBytesAfter(Bytes file) {
    file.insert(file.end(), 4096, 0x01);
    return file;
}

// Every file, valid or damaged, with more bytes after it: the reader gives the same answer for
// the file cut where it says it stops as for the whole of it, so a file reader may stop there.
TEST(BitmapReader, AnswersTheSameForTheBytesItSaysItUses) {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const ValidRow& row : ValidRows()) files.emplace_back(row.name, Build(row.file));
    for (const HostileRow& row : HostileRows()) files.emplace_back(row.name, row.bytes);
    for (const auto& [name, file] : files) {
        for (const Bytes& bytes : {file, WithBytesAfter(file)}) {
            const std::uint64_t used = BytesUsedOf(bytes);
            const auto cut = static_cast<std::size_t>(std::min<std::uint64_t>(used, bytes.size()));
            EXPECT_EQ(Read(bytes, cut), Read(bytes, bytes.size())) << name << ", " << bytes.size() << " bytes";
        }
    }
}

// Uncompressed pixel data have a known length: nothing after them is used. Compressed data
// may be followed by more of the same, up to the most a bitmap of the size can take, so the
// files' own compressed data are always used whole.
TEST(BitmapReader, StopsAtTheEndOfThePixelData) {
    for (const ValidRow& row : ValidRows()) {
        const Bytes file = Build(row.file);
        const std::uint64_t used = BytesUsedOf(WithBytesAfter(file));
        if (row.file.compression == BI_RLE8 || row.file.compression == BI_RLE4)
            EXPECT_GE(used, file.size()) << row.name;
        else
            EXPECT_EQ(used, file.size()) << row.name;
    }
}

// Files whose headers the reader refuses are answered from their first bytes alone, however
// long they are: a file of gigabytes that is no bitmap costs no more than its start.
TEST(BitmapReader, UsesOnlyTheStartOfAFileItRefuses) {
    const std::vector<HostileRow> rows = HostileRows();
    std::vector<std::string> refused = {"no_bm_magic",          "header_size_20",    "header_size_near_4_gib",
                                        "width_zero",           "planes_two",        "bit_count_2",
                                        "257_colours_for_8bpp", "overlapping_masks", "offset_near_4_gib"};
    for (const HostileRow& row : rows)
        if (row.error.type == typeid(EOutOfResources)) refused.push_back(row.name);
    for (const std::string& name : refused) {
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const HostileRow& r) { return r.name == name; });
        ASSERT_NE(row, rows.end()) << "no hostile file " << name;
        EXPECT_LE(BytesUsedOf(WithBytesAfter(row->bytes)), BitmapHeadBytes) << name;
    }
}

// Pixel data may start anywhere in the first 16 MiB, and no further in.
TEST(BitmapReader, PixelDataStartWithinTheFirst16MiB) {
    const std::uint32_t headers = 14 + 40;
    const Bytes atTheFurthest = Build(Bmp()
                                          .OffBits(static_cast<std::uint32_t>(MaxPixelDataOffset))
                                          .Gap(Bytes(MaxPixelDataOffset - headers, 0))
                                          .Data({0, 0, 0xFF, 0}));
    const Pixels picture = ReadBitmap(atTheFurthest.data(), atTheFurthest.size());
    EXPECT_EQ(picture.Argb, std::vector<std::uint32_t>{Red});

    const Bytes oneFurther = Build(Bmp()
                                       .OffBits(static_cast<std::uint32_t>(MaxPixelDataOffset + 1))
                                       .Gap(Bytes(MaxPixelDataOffset + 1 - headers, 0))
                                       .Data({0, 0, 0xFF, 0}));
    EXPECT_EQ(Read(oneFurther, oneFurther.size()).error,
              std::string(typeid(EInvalidGraphic).name()) + ": Bitmap image is not valid");
    EXPECT_LE(BytesUsedOf(oneFurther), BitmapHeadBytes);
}

// A caller's tighter limits refuse a bitmap by either side or by its pixel count; limits looser
// than the defaults cannot lift them, as the reader's arithmetic relies on them.
TEST(BitmapReader, LimitsRefuseBySideAndByPixelCount) {
    const BitmapLimits small{.MaxSide = 4, .MaxPixels = 12};
    const BitmapLimits beyondDefaults{.MaxSide = std::int64_t{1} << 40, .MaxPixels = std::int64_t{1} << 60};
    struct Case {
        const char* name;
        BitmapLimits limits;
        std::int64_t width, height;
        bool accepted;
    };
    for (const Case& c : {Case{"widest_and_most_pixels", small, 4, 3, true}, Case{"tallest", small, 3, 4, true},
                          Case{"too_wide", small, 5, 1, false}, Case{"too_tall", small, 1, 5, false},
                          Case{"too_many_pixels", small, 4, 4, false},
                          Case{"default_side_still_holds", beyondDefaults, 65536, 1, false},
                          Case{"default_pixel_count_still_holds", beyondDefaults, 8192, 8193, false}}) {
        // Compressed data that ends at once: a small file for a bitmap of any size.
        const Bytes bytes = Build(Rle8(c.width, c.height, {0, 1}));
        if (c.accepted) {
            const Pixels picture = ReadBitmap(bytes.data(), bytes.size(), c.limits);
            EXPECT_EQ(picture.Argb.size(), static_cast<std::size_t>(c.width * c.height)) << c.name;
        } else {
            EXPECT_THROW(ReadBitmap(bytes.data(), bytes.size(), c.limits), EOutOfResources) << c.name;
        }
    }
}

}  // namespace

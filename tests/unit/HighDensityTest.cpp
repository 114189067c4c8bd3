// Screens at 200 %: the window keeps its layout in pixels of 96 dpi, each drawn as 2x2 device
// pixels, and every picture the program carries has a drawing at twice the size that is shown
// there in place of the blown-up small one.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Backend.h"
#include "Form.h"
#include "FormReader.h"
#include "Image.h"
#include "JPEGImage.h"
#include "SpeedButton.h"
#include "TestSupport.h"

namespace {

using test_support::PrintTo;

using toolkit_test::RowName;

constexpr std::uint32_t kSmall = 0xFFD02020;   // the picture's colour at its own size
constexpr std::uint32_t kDouble = 0xFF2040D0;  // the double-size drawing's colour
constexpr std::uint32_t kKey = 0xFF00FF00;     // a glyph's see-through colour
constexpr TColor kFormColor = RGBColor(250, 250, 250);

// `width` x `height` of `colour`; with `keyed`, the bottom-left pixel is the glyph key.
Pixels Filled(int width, int height, std::uint32_t colour, bool keyed = false) {
    Pixels p;
    p.Width = width;
    p.Height = height;
    p.Argb.assign(static_cast<std::size_t>(width) * height, colour);
    if (keyed) p.Argb[static_cast<std::size_t>(height - 1) * width] = kKey;
    return p;
}

// The form painted on a device with `ratio` device pixels to a pixel.
QImage PaintAtRatio(TForm& form, int width, int height, double ratio) {
    QImage image(static_cast<int>(width * ratio), static_cast<int>(height * ratio), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(qRgb(1, 2, 3));
    QPainter painter(&image);
    TQtCanvas canvas(painter, {0, 0, width, height});
    form.PaintTree(canvas);
    return image;
}

int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

class HighDensity : public toolkit_test::ToolkitTest {
protected:
    void SetUp() override {
        ToolkitTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 200, 150);
        form->SetColor(kFormColor);
    }
    void TearDown() override {
        ToolkitTest::TearDown();
        form.reset();
    }
    // Reads a description holding the map and one button with a glyph, both named by their
    // small files, onto the form; returns the map.
    TImage* ReadMapAndButton() {
        TPublished published;
        ReadDescriptionText(*form, "TForm",
                            "object Pictures: TForm\n"
                            "  object Map: TImage\n"
                            "    Width = 640\n"
                            "    Height = 430\n"
                            "    Picture = 'map.jpg'\n"
                            "  end\n"
                            "  object Add: TSpeedButton\n"
                            "    Left = 0\n"
                            "    Top = 0\n"
                            "    Width = 40\n"
                            "    Height = 40\n"
                            "    Glyph = 'glyph1.bmp'\n"
                            "  end\n"
                            "end\n",
                            "test.form", published);
        return dynamic_cast<TImage*>(form->FindComponent("Map"));
    }

    std::unique_ptr<TForm> form;
};

struct RatioRow {
    std::string name;
    double ratio;
    bool showsDouble;
};

class PictureAtRatio : public HighDensity, public testing::WithParamInterface<RatioRow> {};

// A 10x6 picture at (5, 7) covers 10x6 pixels of the window at any ratio; which drawing
// fills them depends on the ratio.
TEST_P(PictureAtRatio, AnImageShowsTheDrawingMadeForTheScreen) {
    const RatioRow& row = GetParam();
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(5, 7, 40, 40);
    auto picture = std::make_unique<TBitmap>(Filled(10, 6, kSmall));
    picture->SetDoubleSource([] { return std::make_unique<TBitmap>(Filled(20, 12, kDouble)); });
    image->Picture()->Assign(std::move(picture));

    const QImage shot = PaintAtRatio(*form, 60, 60, row.ratio);
    const int area = static_cast<int>(10 * row.ratio) * static_cast<int>(6 * row.ratio);
    EXPECT_EQ(CountColour(shot, row.showsDouble ? kDouble : kSmall), area);
    EXPECT_EQ(CountColour(shot, row.showsDouble ? kSmall : kDouble), 0);
    EXPECT_EQ(shot.pixel(static_cast<int>(10 * row.ratio), static_cast<int>(10 * row.ratio)),
              row.showsDouble ? kDouble : kSmall)
        << "the middle of the picture";
}

TEST_P(PictureAtRatio, AStretchedImageFillsItsBoundsWithThatDrawing) {
    const RatioRow& row = GetParam();
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(4, 4, 16, 16);
    image->SetStretch(true);
    auto picture = std::make_unique<TBitmap>(Filled(8, 8, kSmall));
    picture->SetDoubleSource([] { return std::make_unique<TBitmap>(Filled(16, 16, kDouble)); });
    image->Picture()->Assign(std::move(picture));

    const QImage shot = PaintAtRatio(*form, 30, 30, row.ratio);
    const int side = static_cast<int>(16 * row.ratio);
    EXPECT_EQ(CountColour(shot, row.showsDouble ? kDouble : kSmall), side * side);
}

TEST_P(PictureAtRatio, AButtonShowsTheGlyphMadeForTheScreenSeeThroughWhereKeyed) {
    const RatioRow& row = GetParam();
    auto* button = new TSpeedButton(form.get());
    button->SetParent(form.get());
    button->SetBounds(0, 0, 40, 40);
    auto glyph = std::make_unique<TBitmap>(Filled(8, 8, kSmall, true));
    glyph->SetDoubleSource([] { return std::make_unique<TBitmap>(Filled(16, 16, kDouble, true)); });
    button->Glyph()->Assign(std::move(glyph));

    const QImage shot = PaintAtRatio(*form, 40, 40, row.ratio);
    // The glyph is centred: (16, 16) to (24, 24) in the window's pixels.
    EXPECT_EQ(shot.pixel(static_cast<int>(20 * row.ratio), static_cast<int>(18 * row.ratio)),
              row.showsDouble ? kDouble : kSmall);
    EXPECT_EQ(CountColour(shot, row.showsDouble ? kSmall : kDouble), 0);
    EXPECT_EQ(CountColour(shot, kKey), 0);
}

INSTANTIATE_TEST_SUITE_P(Ratios, PictureAtRatio,
                         testing::Values(RatioRow{"at_100_percent", 1.0, false}, RatioRow{"at_150_percent", 1.5, false},
                                         RatioRow{"at_200_percent", 2.0, true}, RatioRow{"at_300_percent", 3.0, true}),
                         RowName<RatioRow>);

TEST_F(HighDensity, APictureWithoutADoubleIsBlownUpAt200Percent) {
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(0, 0, 10, 10);
    image->Picture()->Assign(std::make_unique<TBitmap>(Filled(10, 10, kSmall)));
    EXPECT_EQ(CountColour(PaintAtRatio(*form, 20, 20, 2), kSmall), 400);
}

// --- The pictures the program carries ----------------------------------------------------

struct CarriedRow {
    std::string name;
    std::string file;
    bool keyed;  // a toolbar glyph: the bottom-left colour is see-through
};

class CarriedDouble : public toolkit_test::ToolkitTestWithParam<CarriedRow> {};

// Each 2x2 block of the double, averaged, is close to the small picture's pixel: the same
// drawing, in the same place. Edges drawn afresh at the finer size differ a little, so the
// check is on the average difference over the whole picture.
TEST_P(CarriedDouble, IsTheSamePictureAtTwiceTheSize) {
    const CarriedRow& row = GetParam();
    auto graphic = ReadCarriedPicture(row.file);
    ASSERT_NE(graphic->Double(), nullptr);
    const Pixels& small = graphic->Image();
    const Pixels& doubled = graphic->Double()->Image();
    ASSERT_EQ(doubled.Width, 2 * small.Width);
    ASSERT_EQ(doubled.Height, 2 * small.Height);

    double difference = 0;
    for (int y = 0; y < small.Height; ++y) {
        for (int x = 0; x < small.Width; ++x) {
            for (int shift : {0, 8, 16}) {
                int sum = 0;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx) sum += (doubled.At(2 * x + dx, 2 * y + dy) >> shift) & 0xFF;
                difference += std::abs(sum / 4.0 - ((small.At(x, y) >> shift) & 0xFF));
            }
        }
    }
    difference /= 3.0 * small.Width * small.Height;
    EXPECT_LT(difference, 6.0) << "average difference per channel";
    if (row.keyed) {
        EXPECT_EQ(doubled.At(0, doubled.Height - 1), small.At(0, small.Height - 1)) << "the see-through colour";
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, CarriedDouble,
                         testing::Values(CarriedRow{"classroom_map", "map.jpg", false},
                                         CarriedRow{"add_glyph", "glyph1.bmp", true},
                                         CarriedRow{"remove_glyph", "glyph2.bmp", true},
                                         CarriedRow{"reset_glyph", "glyph3.bmp", true},
                                         CarriedRow{"save_glyph", "glyph4.bmp", true},
                                         CarriedRow{"sample_computer_icon", "AddPc.bmp", false}),
                         RowName<CarriedRow>);

TEST_F(HighDensity, APictureCarriedAtOneSizeOnlyGetsNoDouble) {
    EXPECT_EQ(ReadCarriedPicture("mainicon.bmp")->Double(), nullptr);
}

// The window description names pictures by their small file; the reader keeps the double
// with each, for the map and for a button's glyph.
TEST_F(HighDensity, TheDescriptionReaderKeepsTheDoubleOfEachPicture) {
    TImage* map = ReadMapAndButton();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(map->Picture()->Graphic()->Double(), nullptr);
    EXPECT_EQ(map->Picture()->Graphic()->Double()->Width(), 1280);
    EXPECT_EQ(map->Picture()->Graphic()->Double()->Height(), 860);
    map->Hide();  // leaves the button alone on the form

    // At 200 % the button's glyph pixels are those of glyph1@2x.bmp, where not see-through.
    TBitmap doubled;
    doubled.LoadFromBytes(Backend::ReadResource("glyph1@2x.bmp"));
    const Pixels glyph = WithTransparentKey(doubled.Image());
    const QImage shot = PaintAtRatio(*form, 40, 40, 2);
    const int origin = (40 - 32) / 2 * 2;  // centred in the button, in device pixels
    int checked = 0;
    for (int y = 0; y < glyph.Height; ++y)
        for (int x = 0; x < glyph.Width; ++x)
            if (glyph.At(x, y) != 0) {
                ASSERT_EQ(shot.pixel(origin + x, origin + y), glyph.At(x, y)) << x << "," << y;
                ++checked;
            }
    EXPECT_GT(checked, 0);
}

// On a screen at 100 % the doubles are never shown, and never read: the window opens
// without reading and decoding the larger pictures. The first paint at 200 % reads them.
TEST_F(HighDensity, DoublesAreReadOnlyWhenFirstShown) {
    TImage* map = ReadMapAndButton();
    ASSERT_NE(map, nullptr);
    // The map and its double are JPEGs: each is decoded when it is first drawn.
    const long before = TJPEGImage::DecodeCount();
    PaintAtRatio(*form, 640, 430, 1);
    PaintAtRatio(*form, 640, 430, 1);
    EXPECT_EQ(TJPEGImage::DecodeCount(), before + 1) << "the double was decoded at 100 %";
    PaintAtRatio(*form, 640, 430, 2);
    EXPECT_EQ(TJPEGImage::DecodeCount(), before + 2) << "the double was not decoded at 200 %";
}

// The computer icon is a file of the user's. Only when it is our sample, byte for byte, does
// it get our double: any other picture keeps its own look at every scale.
class ComputerIconFile : public HighDensity {
protected:
    void SetUp() override {
        HighDensity::SetUp();
        dir = std::filesystem::temp_directory_path() / ("classroom-map-hidpi-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        HighDensity::TearDown();
    }
    std::string Write(const std::vector<std::uint8_t>& bytes) {
        const auto path = dir / "AddPc.bmp";
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
    std::filesystem::path dir;
};

TEST_F(ComputerIconFile, TheSampleIconGetsItsDouble) {
    TPicture picture;
    picture.LoadFromFile(Write(Backend::ReadResource("AddPc.bmp")));
    ASSERT_NE(picture.Graphic()->Double(), nullptr);
    EXPECT_EQ(picture.Graphic()->Double()->Width(), 64);
}

// The reader stops where the sample's pixels end, but the file is more than the sample.
TEST_F(ComputerIconFile, TheSampleWithMoreAfterItGetsNone) {
    std::vector<std::uint8_t> bytes = Backend::ReadResource("AddPc.bmp");
    bytes.push_back(0);
    TPicture picture;
    picture.LoadFromFile(Write(bytes));
    EXPECT_EQ(picture.Graphic()->Width(), 32);
    EXPECT_EQ(picture.Graphic()->Double(), nullptr);
}

TEST_F(ComputerIconFile, AnotherPictureByTheSameNameGetsNone) {
    std::vector<std::uint8_t> bytes = Backend::ReadResource("AddPc.bmp");
    bytes.back() ^= 0xFF;  // one pixel of another colour
    TPicture picture;
    picture.LoadFromFile(Write(bytes));
    EXPECT_EQ(picture.Graphic()->Width(), 32);
    EXPECT_EQ(picture.Graphic()->Double(), nullptr);
}

}  // namespace

// Painting through the real Qt canvas into an image: the drag frame's sunken bevel, the
// classroom map and computer icons (TImage), name labels, toolbar button glyphs, and the
// stacking and clipping of the paint walk.
#include <gtest/gtest.h>

#include <QImage>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Backend.h"
#include "Form.h"
#include "Image.h"
#include "JPEGImage.h"
#include "Label.h"
#include "Panel.h"
#include "SpeedButton.h"
#include "TestSupport.h"

namespace {

using test_support::PrintTo;

using toolkit_test::PaintForm;
using toolkit_test::Rgb;
using toolkit_test::RowName;
using toolkit_test::SolidControl;
using toolkit_test::ToolkitTest;
using toolkit_test::ToolkitTestWithParam;

// Differs from the colours the tests below give to their controls and pictures, so a pixel of this
// colour can be taken as one where the form shows.
constexpr TColor kFormColor = RGBColor(20, 120, 220);

// Counts the pixels of `rect` (clipped to the image) that have `color`.
int CountColor(const QImage& image, const TRect& rect, QRgb color) {
    // Right and Bottom are exclusive, so {10, 10, 20, 20} covers 100 pixels. A rectangle that
    // reaches past the image gives a smaller count, not an error.
    int n = 0;
    for (int y = rect.Top; y < rect.Bottom; ++y)
        for (int x = rect.Left; x < rect.Right; ++x)
            if (image.valid(x, y) && image.pixel(x, y) == color) ++n;
    return n;
}

// A picture whose every pixel has its own colour, so a misplaced pixel shows.
Pixels Gradient(int width, int height) {
    Pixels p;
    p.Width = width;
    p.Height = height;
    // Red is x * 17 and green is y * 23, which fit a byte up to x = 15 and y = 11; blue is fixed
    // and alpha is opaque. Pixel (9, 7) has red 153 and green 161, so it is 0xFF99A140. Rows are
    // pushed one after the other, the order in which At is expected to find them.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.Argb.push_back(0xFF000000u | (static_cast<unsigned>(x * 17) << 16) | (y * 23) << 8 | 0x40);
    return p;
}

// Needs at least one entry in quadrants, since the first is read whenever the size is not four.
Pixels Solid(int width, int height, const std::vector<std::uint32_t>& quadrants) {
    // 2x2 blocks of colour when quadrants has four entries, one colour otherwise.
    Pixels p;
    p.Width = width;
    p.Height = height;
    // The index is 2 for the lower half plus 1 for the right half, so the four entries stand for
    // top left, top right, bottom left and bottom right. In a 2 by 2 picture, pixel (0, 1) gets
    // entry 2.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.Argb.push_back(quadrants.size() == 4 ? quadrants[(y >= height / 2) * 2 + (x >= width / 2)]
                                                   : quadrants[0]);
    return p;
}

class Painting : public ToolkitTest {
protected:
    void SetUp() override {
        // The base class sets up first, before the form is made.
        ToolkitTest::SetUp();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 300, 200);
        form->SetColor(kFormColor);
    }
    void TearDown() override {
        ToolkitTest::TearDown();
        form.reset();
    }

    // Every pixel outside `inside` shows the form's colour.
    void ExpectFormColorOutside(const QImage& image, const TRect& inside) {
        // Mismatches are counted and checked once, so a badly wrong image gives one failure and
        // not thousands. A test that expects nothing at all to be painted passes {} as the
        // rectangle.
        int wrong = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!inside.Contains({x, y}) && image.pixel(x, y) != Rgb(kFormColor)) ++wrong;
        EXPECT_EQ(wrong, 0) << "pixels outside the control were painted";
    }

    std::unique_ptr<TForm> form;
};

// --- Panel bevels ---------------------------------------------------------------------------------

struct BevelRow {
    const char* name;
    TBevelCut outer;
    TBevelCut inner;
};

class PanelBevel : public ToolkitTestWithParam<BevelRow> {};

// One ring per bevel, outermost first; on each ring the top and left edges have one
// colour and the bottom and right edges (corners included) the other.
TEST_P(PanelBevel, DrawsOneRingPerBevelInsideItsBounds) {
    const BevelRow& row = GetParam();
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    form.SetColor(kFormColor);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    // The panel covers x 10 to 49 and y 10 to 39; the numbers in the loop below come from these
    // bounds and must change with them.
    panel->SetBounds(10, 10, 40, 30);
    panel->SetBevelOuter(row.outer);
    panel->SetBevelInner(row.inner);

    const QRgb shadow = Rgb(clBtnShadow), highlight = Rgb(clBtnHighlight), face = Rgb(clBtnFace);
    // If two of these colours were equal, a ring drawn in the wrong one would still match, so the
    // test stops here instead of passing without proof.
    ASSERT_NE(shadow, highlight);
    ASSERT_NE(shadow, face);
    ASSERT_NE(highlight, face);

    std::vector<TBevelCut> rings;
    // A bvNone bevel takes up no ring. With an outer bevel of bvNone, the inner one would
    // therefore be expected at the very edge, as ring 0.
    for (TBevelCut cut : {row.outer, row.inner})
        if (cut != TBevelCut::bvNone) rings.push_back(cut);

    // The image is larger than the panel on each side, so the loop also checks that nothing is
    // painted beyond the bounds.
    const QImage image = PaintForm(form, 70, 60);
    int wrong = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRgb expected = Rgb(kFormColor);
            if (x >= 10 && x < 50 && y >= 10 && y < 40) {
                // The ring number is the distance to the nearest edge. Pixel (11, 20) gives min(1,
                // 10, 38, 19) = 1, the second ring; a number past the last ring means the plain
                // face.
                const int ring = std::min({x - 10, y - 10, 49 - x, 39 - y});
                expected = face;
                if (ring < static_cast<int>(rings.size())) {
                    // The corners shared by two colours fall to the bottom right: (49, 10) is on
                    // the top edge too, but x == 49 - 0 makes it count as right.
                    const bool bottomRight = x == 49 - ring || y == 39 - ring;
                    const bool lowered = rings[ring] == TBevelCut::bvLowered;
                    // A lowered ring is light at the bottom right and dark at the top left, a
                    // raised one the reverse. Comparing the two flags covers all four cases:
                    // bottom right of a raised ring is true against false, so shadow.
                    expected = bottomRight == lowered ? highlight : shadow;
                }
            }
            // The count goes up on each mismatch, as the colour comparison is made first, but just
            // the first five are described, to keep the output readable.
            if (image.pixel(x, y) != expected && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << image.pixel(x, y) << ", expected "
                              << expected;
        }
    EXPECT_EQ(wrong, 0);
}

// The rows cover two rings, one ring and none. In the mixed row the two rings have opposite
// colours, so drawing them in the wrong order fails.
INSTANTIATE_TEST_SUITE_P(
    Panels, PanelBevel,
    testing::Values(BevelRow{"drag_frame_lowered_twice", TBevelCut::bvLowered, TBevelCut::bvLowered},
                    BevelRow{"plain_raised_panel", TBevelCut::bvRaised, TBevelCut::bvNone},
                    BevelRow{"raised_outside_lowered_inside", TBevelCut::bvRaised, TBevelCut::bvLowered},
                    BevelRow{"flat", TBevelCut::bvNone, TBevelCut::bvNone}),
    RowName<BevelRow>);

// --- TImage --------------------------------------------------------------------------------------

TEST_F(Painting, AnImageDrawsItsPictureUnscaledFromItsTopLeft) {
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(5, 6, 20, 20);
    const Pixels picture = Gradient(4, 3);
    image->Picture()->Assign(std::make_unique<TBitmap>(picture));

    const QImage shot = PaintForm(*form, 40, 40);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(shot.pixel(5 + x, 6 + y), picture.At(x, y)) << x << "," << y;
    // The control reaches to 25, 26, but just the 4 by 3 pixels of the picture are left out of the
    // check. The rest of the control must therefore show the form.
    ExpectFormColorOutside(shot, {5, 6, 9, 9});
}

TEST_F(Painting, AnImageCutsAPictureLargerThanItselfAtItsEdges) {
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(5, 5, 10, 8);
    const Pixels picture = Gradient(30, 30);
    image->Picture()->Assign(std::make_unique<TBitmap>(picture));

    const QImage shot = PaintForm(*form, 40, 40);
    // The last pixel inside the control: 5 + 9 across and 5 + 7 down, so it shows picture pixel
    // (9, 7). The picture itself goes on to 30 by 30.
    EXPECT_EQ(shot.pixel(14, 12), picture.At(9, 7));
    ExpectFormColorOutside(shot, {5, 5, 15, 13});
}

TEST_F(Painting, AStretchedImageScalesItsPictureToItsSize) {
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(10, 10, 20, 20);
    image->SetStretch(true);
    const std::vector<std::uint32_t> colors = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    image->Picture()->Assign(std::make_unique<TBitmap>(Solid(2, 2, colors)));

    const QImage shot = PaintForm(*form, 40, 40);
    // Scaling 2 by 2 up to 20 by 20 turns each picture pixel into a block of 10 by 10. The exact
    // count of 100 also rules out colours blended along the borders between blocks.
    EXPECT_EQ(CountColor(shot, {10, 10, 20, 20}, colors[0]), 100);
    EXPECT_EQ(CountColor(shot, {20, 10, 30, 20}, colors[1]), 100);
    EXPECT_EQ(CountColor(shot, {10, 20, 20, 30}, colors[2]), 100);
    EXPECT_EQ(CountColor(shot, {20, 20, 30, 30}, colors[3]), 100);
    ExpectFormColorOutside(shot, {10, 10, 30, 30});
}

TEST_F(Painting, AnImageWithoutAPicturePaintsNothing) {
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    image->SetBounds(5, 5, 20, 20);
    // First with no graphic assigned at all, then below with a bitmap that has no pixels; both
    // must leave the form untouched.
    ExpectFormColorOutside(PaintForm(*form, 40, 40), {});

    image->Picture()->Assign(std::make_unique<TBitmap>());  // an empty bitmap
    ExpectFormColorOutside(PaintForm(*form, 40, 40), {});
}

// The map is kept compressed until it is first painted, decoded then, and drawn from the
// decoded picture at every later paint. Its size is known before that, from its header.
TEST_F(Painting, AJpegIsDecodedOnceAtItsFirstPaint) {
    auto* image = new TImage(form.get());
    image->SetParent(form.get());
    // Smaller than the 640 by 430 map and placed at 0,0 without stretching, so a point on the form
    // and the same point in the picture have equal coordinates.
    image->SetBounds(0, 0, 300, 200);
    auto jpeg = std::make_unique<TJPEGImage>();
    // Taken before the move below, which leaves jpeg null. It is used after that to look into the
    // object the picture now holds.
    TJPEGImage* map = jpeg.get();
    map->LoadFromBytes(Backend::ReadResource("map.jpg"));
    image->Picture()->Assign(std::move(jpeg));
    // The counter belongs to the class, not to one picture, so decodes made by earlier tests may
    // already be in it. The checks compare against this starting value.
    const long before = TJPEGImage::DecodeCount();

    EXPECT_EQ(image->Picture()->Width(), 640);
    EXPECT_EQ(image->Picture()->Height(), 430);
    EXPECT_EQ(TJPEGImage::DecodeCount(), before) << "decoded to tell its size";

    const QImage first = PaintForm(*form, 300, 200);
    EXPECT_EQ(TJPEGImage::DecodeCount(), before + 1) << "not decoded at its first paint";
    // Image() is called after the count has been checked, so a decode caused by this call could
    // not pass for the one the paint should have made.
    EXPECT_EQ(first.pixel(150, 100), map->Image().At(150, 100)) << "the decoded picture is what is drawn";

    // Comparing whole images as well as the count shows that the later paints draw the same
    // picture, not merely that they avoid decoding.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(PaintForm(*form, 300, 200), first);
    EXPECT_EQ(TJPEGImage::DecodeCount(), before + 1) << "decoded again at a later paint";
}

// --- TLabel --------------------------------------------------------------------------------------

TEST_F(Painting, ALabelFillsItsRectangleWithItsColourUnderItsText) {
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetLeft(5);
    label->SetTop(5);
    label->SetCaption("PC1");
    const TColor labelColor = RGBColor(250, 240, 10);
    label->SetColor(labelColor);
    // Left and top alone were set, so the width and height come from the caption. An empty
    // rectangle would make the counts below meaningless.
    const TRect r = label->BoundsRect();
    ASSERT_FALSE(r.IsEmpty());

    QImage shot = PaintForm(*form, 80, 40);
    EXPECT_EQ(CountColor(shot, r, Rgb(kFormColor)), 0) << "the form shows through the label";
    // The exact number of text pixels depends on the font, so the test sets two bounds: more than
    // half the area is background, yet not all of it, the rest being text.
    EXPECT_GT(CountColor(shot, r, Rgb(labelColor)), r.Width() * r.Height() / 2);
    EXPECT_LT(CountColor(shot, r, Rgb(labelColor)), r.Width() * r.Height()) << "no text was drawn";
    ExpectFormColorOutside(shot, r);

    // The same rectangle is checked again: no pixel of the label's own colour may be left, and the
    // form must show around the text.
    label->SetTransparent(true);
    shot = PaintForm(*form, 80, 40);
    EXPECT_EQ(CountColor(shot, r, Rgb(labelColor)), 0);
    EXPECT_GT(CountColor(shot, r, Rgb(kFormColor)), 0);
}

TEST_F(Painting, ALabelTakesTheSizeOfItsCaption) {
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetBounds(7, 9, 200, 100);
    // A blank is measured because an empty caption still has to keep the label one line high and
    // one blank wide.
    const TSize blank = Backend::TextExtent(label->Font(), " ");
    const TSize text = Backend::TextExtent(label->Font(), "Room 101 PC");
    // Without this difference in width, a label that kept its old size after the caption was
    // emptied could go unnoticed.
    ASSERT_GT(text.cx, blank.cx);

    label->SetCaption("Room 101 PC");
    // The size of 200 by 100 set above is replaced by that of the text, while left and top stay as
    // they were.
    EXPECT_EQ(label->BoundsRect(), RectOf(7, 9, text.cx, text.cy));

    label->SetCaption("");
    EXPECT_EQ(label->BoundsRect(), RectOf(7, 9, blank.cx, blank.cy)) << "one blank wide, one line high";
    EXPECT_GT(label->Height(), 0);
    EXPECT_EQ(label->Height(), text.cy);

    TFont big = label->Font();
    big.Height = -30;
    label->SetFont(big);
    EXPECT_GT(label->Height(), text.cy) << "a larger font makes the label taller";

    // Switched off before the new bounds are set, so that the longer caption has no reason to
    // replace them.
    label->SetAutoSize(false);
    label->SetBounds(7, 9, 50, 20);
    label->SetCaption("A much longer caption than before");
    EXPECT_EQ(label->BoundsRect(), RectOf(7, 9, 50, 20)) << "without AutoSize the size stays";
}

// A child that takes its parent's font follows every change of it, also through a panel
// that takes its own parent's font; a child with a font of its own keeps it.
TEST_F(Painting, AParentsFontChangeReachesTheChildrenThatTakeIt) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(0, 60, 200, 100);
    auto makeLabel = [&](TWinControl* parent, int top) {
        auto* label = new TLabel(form.get());
        label->SetParent(parent);
        // The size of 0 by 0 is a placeholder; the caption set next gives the label its real one.
        label->SetBounds(4, top, 0, 0);
        label->SetCaption("PC1");
        return label;
    };
    TLabel* onForm = makeLabel(form.get(), 4);
    TLabel* inPanel = makeLabel(panel, 4);
    TLabel* ownFont = makeLabel(form.get(), 30);
    // The font is the same as the form's, but setting it makes it the label's own. The label must
    // then stay small when the form's font grows.
    ownFont->SetFont(form->Font());
    const TSize small = Backend::TextExtent(form->Font(), "PC1");
    ASSERT_EQ(onForm->BoundsRect(), RectOf(4, 4, small.cx, small.cy));

    TFont big = form->Font();
    big.Height = -30;
    form->SetFont(big);
    const TSize large = Backend::TextExtent(big, "PC1");
    // The checks that follow tell the fonts apart by the size of the labels, so the two sizes have
    // to differ.
    ASSERT_GT(large.cy, small.cy);
    EXPECT_EQ(onForm->BoundsRect(), RectOf(4, 4, large.cx, large.cy)) << "a label on the form";
    EXPECT_EQ(inPanel->BoundsRect(), RectOf(4, 4, large.cx, large.cy)) << "a label in a panel on the form";
    EXPECT_EQ(ownFont->BoundsRect(), RectOf(4, 30, small.cx, small.cy)) << "a label with a font of its own";

    // The panel now holds on to the large font while the form goes back to the small one. The
    // label inside still follows the panel, so it must stay large.
    panel->SetParentFont(false);
    form->SetFont(ownFont->Font());
    EXPECT_EQ(onForm->BoundsRect(), RectOf(4, 4, small.cx, small.cy)) << "back to the smaller font";
    EXPECT_EQ(inPanel->BoundsRect(), RectOf(4, 4, large.cx, large.cy)) << "the panel keeps the font it had";
}

// A label keeps its caption laid out between paints. Whatever changed since its last paint,
// it must show exactly what a label made afresh with the same settings shows.
struct LabelChange {
    std::string name;
    // Run twice in a test: on a label that has been painted before, and on a new one that has not.
    // It should depend on nothing but the label it is given.
    std::function<void(TLabel&)> change;
    bool shows = true;  // whether the change shows on the screen
};

class LabelRepaint : public Painting, public testing::WithParamInterface<LabelChange> {
protected:
    // Used for both labels, so that they differ in nothing but whether they were painted before
    // the change.
    static TLabel* MakeLabel(TForm& form) {
        auto* label = new TLabel(&form);
        label->SetParent(&form);
        label->SetBounds(4, 6, 0, 0);
        label->SetCaption("PC1");
        return label;
    }
};

TEST_P(LabelRepaint, ShowsWhatAFreshLabelShows) {
    TLabel* kept = MakeLabel(*form);
    const QImage first = PaintForm(*form, 160, 60);  // lays the caption out
    GetParam().change(*kept);
    const QImage repainted = PaintForm(*form, 160, 60);

    // The size and colour repeat those in Painting::SetUp. The two images are compared whole, so a
    // difference between the forms would fail the test too.
    TForm fresh(nullptr);
    fresh.SetBounds(0, 0, 300, 200);
    fresh.SetColor(kFormColor);
    TLabel* made = MakeLabel(fresh);
    GetParam().change(*made);
    const QImage expected = PaintForm(fresh, 160, 60);

    EXPECT_EQ(repainted, expected);
    // Two images without text would be equal as well. If the number of background pixels is below
    // the full area, something was drawn on top.
    EXPECT_NE(CountColor(expected, made->BoundsRect(), Rgb(made->Color())), made->Width() * made->Height())
        << "no text was drawn";
    // For a row that changes nothing, the repaint equals the first paint and this check would
    // fail.
    if (GetParam().shows) {
        EXPECT_NE(repainted, first) << "the change shows";
    }
}

// A change of font colour or label colour leaves the label's size alone, so a label that renewed
// its kept layout on a size change alone would fail those rows. The last row changes place and
// text together, so nothing may stay behind at the old place.
INSTANTIATE_TEST_SUITE_P(Changes, LabelRepaint,
                         testing::Values(LabelChange{"Unchanged", [](TLabel&) {}, false},
                                         LabelChange{"Caption", [](TLabel& l) { l.SetCaption("PC2"); }},
                                         LabelChange{"CaptionOfTheSameWidth", [](TLabel& l) { l.SetCaption("PC7"); }},
                                         LabelChange{"FontHeight",
                                                     [](TLabel& l) {
                                                         TFont f = l.Font();
                                                         f.Height = -20;
                                                         l.SetFont(f);
                                                     }},
                                         LabelChange{"FontBold",
                                                     [](TLabel& l) {
                                                         TFont f = l.Font();
                                                         f.Bold = true;
                                                         l.SetFont(f);
                                                     }},
                                         LabelChange{"FontColour",
                                                     [](TLabel& l) {
                                                         TFont f = l.Font();
                                                         f.Color = RGBColor(200, 0, 0);
                                                         l.SetFont(f);
                                                     }},
                                         LabelChange{"Colour", [](TLabel& l) { l.SetColor(RGBColor(250, 240, 10)); }},
                                         LabelChange{"MovedAndRenamed",
                                                     [](TLabel& l) {
                                                         l.SetLeft(30);
                                                         l.SetCaption("Room 101");
                                                     }}),
                         test_support::RowName<LabelChange>);

// A name can hold a line break (pasted into the prompt); the label shows it on its one
// line, as a space.
TEST_F(Painting, ALabelShowsALineBreakInItsCaptionAsASpace) {
    auto* label = new TLabel(form.get());
    label->SetParent(form.get());
    label->SetAutoSize(false);  // the same rectangle for both captions
    label->SetBounds(4, 6, 80, 20);
    for (const char* breakChar : {"\n", "\r", "\u2028", "\u2029"}) {
        label->SetCaption(std::string("PC") + breakChar + "1");
        const QImage broken = PaintForm(*form, 160, 60);
        label->SetCaption("PC 1");
        const QImage spaced = PaintForm(*form, 160, 60);
        // Prints the first byte of the break: 10 for the line feed and 13 for the carriage return.
        // The two Unicode separators begin with the same UTF-8 byte, so the message does not tell
        // them apart.
        EXPECT_EQ(broken, spaced) << "break " << int(breakChar[0]);
        // Rules out that the two images are equal because both are blank; 80 by 20 is the fixed
        // size set above.
        EXPECT_LT(CountColor(spaced, label->BoundsRect(), Rgb(label->Color())), 80 * 20) << "no text was drawn";
    }
}

// --- TSpeedButton ------------------------------------------------------------------------------------

class ButtonGlyph : public Painting {
protected:
    void SetUp() override {
        // Must come first, as it makes the form that the button is placed on.
        Painting::SetUp();
        button = new TSpeedButton(form.get());
        button->SetParent(form.get());
        button->SetBounds(10, 10, 30, 30);
        // Odd-even pattern: the key colour (the bottom-left pixel's) on every other pixel.
        glyph.Width = glyph.Height = 6;
        // Where x + y is odd the pixel is the key colour, elsewhere green is x * 40 and blue y *
        // 40 + 20. Pixel (5, 5) is 0xFF00C8DC. Red is zero in these, so none of them can equal the
        // key colour by chance.
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                glyph.Argb.push_back((x + y) % 2 == 1 ? kKey : 0xFF000000u | (x * 40) << 8 | (y * 40 + 20));
        // The tests rest on this pixel being the key: 0 + 5 is odd. With another size or pattern
        // the bottom left pixel might be an ordinary colour.
        ASSERT_EQ(glyph.At(0, 5), kKey);
        button->Glyph()->Assign(std::make_unique<TBitmap>(glyph));
    }

    // Where the glyph's top-left pixel lies on the form, the button not pressed: the
    // glyph is centred in the button.
    TPoint GlyphOrigin() const { return {10 + (30 - 6) / 2, 10 + (30 - 6) / 2}; }

    static constexpr std::uint32_t kKey = 0xFFFF00FF;
    TSpeedButton* button = nullptr;
    Pixels glyph;
};

TEST_F(ButtonGlyph, PixelsOfTheBottomLeftColourLetTheFaceShowThrough) {
    const QImage shot = PaintForm(*form, 50, 50);
    const TPoint o = GlyphOrigin();
    const QRgb face = Rgb(clBtnFace);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) {
            // A key pixel is expected to show the button's face, the others to show their own
            // colour.
            const QRgb expected = glyph.At(x, y) == kKey ? face : glyph.At(x, y);
            EXPECT_EQ(shot.pixel(o.X + x, o.Y + y), expected) << "glyph pixel " << x << "," << y;
        }
    // Looks at the whole image, so a key pixel drawn in the wrong place is found too.
    EXPECT_EQ(CountColor(shot, {0, 0, 50, 50}, kKey), 0);
}

TEST_F(ButtonGlyph, APressedButtonDrawsItsGlyphOnePixelRightAndDown) {
    const QImage up = PaintForm(*form, 50, 50);
    // The point (25, 25) lies inside the button, which covers 10 to 39 both ways. The press goes
    // through the form, which has to find the button under it.
    form->HostMouse(TMouseAction::Down, TMouseButton::mbLeft, {ssLeft}, {25, 25});
    ASSERT_TRUE(button->ShowsPressed());
    const QImage pressed = PaintForm(*form, 50, 50);

    const TPoint o = GlyphOrigin();
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            if (glyph.At(x, y) != kKey) {
                // With the origin at 22, 22, glyph pixel (0, 0) is expected at 23, 23. Key pixels
                // are skipped, since they have no colour of their own to look for.
                EXPECT_EQ(pressed.pixel(o.X + x + 1, o.Y + y + 1), glyph.At(x, y)) << "glyph pixel " << x << "," << y;
            }
    EXPECT_TRUE(pressed != up);

    // Pressed only while the pointer is over the button.
    form->HostMouse(TMouseAction::Move, TMouseButton::mbLeft, {ssLeft}, {200, 25});
    // At 200, 25 the pointer is off the button with the mouse button still held, so the button
    // looks released. Moving back to 12, 38, just inside its lower left corner, must show it
    // pressed again without a new press.
    EXPECT_TRUE(PaintForm(*form, 50, 50) == up);
    form->HostMouse(TMouseAction::Move, TMouseButton::mbLeft, {ssLeft}, {12, 38});
    EXPECT_TRUE(PaintForm(*form, 50, 50) == pressed);
    form->HostMouse(TMouseAction::Up, TMouseButton::mbLeft, {}, {12, 38});
    EXPECT_TRUE(PaintForm(*form, 50, 50) == up);
}

// --- The paint walk ---------------------------------------------------------------------------------

TEST_F(Painting, DrawnControlsUnderAWindowedChildAreHiddenWhereItCovers) {
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(10, 10, 40, 40);
    // Without a bevel the panel is one flat colour, which makes the exact count of 40 * 40
    // possible.
    panel->SetBevelOuter(TBevelCut::bvNone);
    const TColor panelColor = RGBColor(0, 200, 0);
    panel->SetColor(panelColor);
    const TColor red = RGBColor(255, 0, 0);
    new SolidControl(form.get(), form.get(), "Below", {0, 0, 30, 30}, red);  // added after the panel

    const QImage shot = PaintForm(*form, 60, 60);
    EXPECT_EQ(CountColor(shot, {10, 10, 50, 50}, Rgb(panelColor)), 40 * 40);
    // The red square ends at 30 and the panel starts at 10, so they share 20 by 20 pixels. Of the
    // 900 red pixels 500 stay visible, although the red control was added last.
    EXPECT_EQ(CountColor(shot, {0, 0, 60, 60}, Rgb(red)), 30 * 30 - 20 * 20);
}

TEST_F(Painting, ChildrenAreDrawnInTheOrderTheyJoinedTheirParent) {
    const TColor first = RGBColor(255, 0, 0), second = RGBColor(0, 0, 255);
    auto* a = new SolidControl(form.get(), form.get(), "A", {0, 0, 20, 20}, first);
    new SolidControl(form.get(), form.get(), "B", {10, 10, 30, 30}, second);
    // The point (15, 15) lies in both squares, so its colour tells which one was drawn last.
    EXPECT_EQ(PaintForm(*form, 40, 40).pixel(15, 15), Rgb(second));
    // Setting the parent it already has is enough to move a control to the end of the order.
    a->SetParent(form.get());  // now the last: drawn on top
    EXPECT_EQ(PaintForm(*form, 40, 40).pixel(15, 15), Rgb(first));
}

TEST_F(Painting, PaintingVisitsOnlyChildrenThatMeetTheClip) {
    auto* topLeft = new SolidControl(form.get(), form.get(), "TopLeft", {0, 0, 10, 10});
    auto* topRight = new SolidControl(form.get(), form.get(), "TopRight", {50, 0, 60, 8});
    auto* hidden = new SolidControl(form.get(), form.get(), "Hidden", {50, 0, 60, 8});
    // Has the same bounds as topRight, which is painted below, so being hidden is the one thing
    // that can keep its count at zero.
    hidden->Hide();
    auto* panel = new TPanel(form.get());
    panel->SetParent(form.get());
    panel->SetBounds(100, 100, 40, 40);
    auto* inPanel = new SolidControl(form.get(), panel, "InPanel", {5, 5, 15, 15});
    auto* outsidePanel = new SolidControl(form.get(), panel, "OutsidePanel", {45, 45, 55, 55});

    // Fills the image before the paint, so a pixel that still has this colour was not drawn on.
    const QRgb untouched = qRgb(1, 2, 3);
    // The clip meets topRight, which covers 50 to 59 across and 0 to 7 down, and neither topLeft
    // nor the panel.
    const QImage shot = PaintForm(*form, 160, 160, {45, 0, 70, 20}, untouched);
    EXPECT_EQ(topRight->Paints, 1);
    EXPECT_EQ(topLeft->Paints, 0);
    EXPECT_EQ(hidden->Paints, 0);
    EXPECT_EQ(inPanel->Paints, 0);
    EXPECT_EQ(shot.pixel(5, 5), untouched) << "nothing is drawn outside the clip";

    PaintForm(*form, 160, 160, {9, 9, 101, 101});  // meets the top left control and the panel's corner
    EXPECT_EQ(topLeft->Paints, 1);
    // Still 1 from the first paint: this control ends at 8, which is exclusive, and the new clip
    // starts at 9.
    EXPECT_EQ(topRight->Paints, 1);
    EXPECT_EQ(inPanel->Paints, 0) << "the panel is visited but its child lies outside the clip";

    // A clip of a single pixel. The panel starts at 100, 100, so this is its point 10, 10, inside
    // inPanel's square of 5 to 15.
    PaintForm(*form, 160, 160, {110, 110, 111, 111});
    EXPECT_EQ(inPanel->Paints, 1);
    EXPECT_EQ(outsidePanel->Paints, 0) << "a child outside its panel is never visible";
}

// The host window paints the form's tree when Qt asks it to.
TEST_F(Painting, TheHostWindowPaintsTheForm) {
    form->SetBounds(0, 0, 200, 150);
    const TColor red = RGBColor(255, 0, 0);
    new SolidControl(form.get(), form.get(), "A", {10, 20, 40, 50}, red);
    QWidget* host = toolkit_test::HostWidget(*form);
    QImage shot(host->size(), QImage::Format_RGB32);
    // Black is neither the form's colour nor the control's, so a spot the host failed to paint
    // could not pass the checks below.
    shot.fill(Qt::black);
    host->render(&shot);
    EXPECT_EQ(CountColor(shot, {0, 0, shot.width(), shot.height()}, Rgb(red)), 30 * 30);
    EXPECT_EQ(shot.pixel(5, 5), Rgb(kFormColor));
}

}  // namespace
